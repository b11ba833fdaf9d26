// The holiday list as text for standard output: the pick list's lines, or CSV.
// The records' texts are code page 437; `toLocale` turns each piece of them
// into the output's character set, so that line ends and separators stay
// plain ASCII.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "holidays/holiday_file.h"
#include "holidays/holiday_list.h"

namespace festra {

using TextConverter = std::function<std::string(std::string_view cp437)>;

// One line per list line, as the pick list shows it, each ended by "\n".
std::string HolidayListText(const HolidayList& list, const TextConverter& toLocale);

// RFC 4180 CSV, lines ended by CR LF: the header
// "date,name,screen_file,type,switch,lock,record", then one row per list
// line. The date is the day the rule gives in `year` as YYYY-MM-DD, with the
// year a shift carried it into (the list's 12/31 + 7 is 01/07 of the next
// year); empty when the line has none (five blanks, a table's 00/00, a stored
// day its month does not have).
std::string HolidayListCsv(const HolidayArray& array, const HolidayList& list, int year,
                           const TextConverter& toLocale);

}  // namespace festra
