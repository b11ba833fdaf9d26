// "Print Holidays": the holiday list as a printed report, in the list's
// current order, with a boxed heading and a total.
#pragma once

#include <cstdint>
#include <string>

#include "holidays/holiday_file.h"
#include "holidays/holiday_list.h"

namespace festra {

// "/" and the year without its century when it has four digits: 1995 gives "/95".
std::string YearSuffix(std::uint16_t year);

// The report line of one holiday: date, year suffix, name, screen file name,
// on/off switch and author lock, in columns 1, 11, 43, 58 and 70.
std::string PrintedHolidayLine(const MenuItemText& listLine, const HolidayRecord& record,
                               std::string_view yearSuffix);

// Writes the report into the print job and prints it; `array` and `list` are
// the holiday options' loaded FESTRA.DAT and its list.
void PrintHolidayList(const HolidayArray& array, const HolidayList& list);

}  // namespace festra
