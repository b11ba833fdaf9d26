// "Edit Holiday": one holiday of the loaded FESTRA.DAT changed field by field,
// the whole file written back on OK.
#pragma once

#include <string>
#include <vector>

#include "holidays/holiday_file.h"
#include "holidays/holiday_list.h"

namespace festra {

// Edits record `recordNumber` of `array`; the list line `lineNumber` of `list`
// (the one picked) gives the month and day shown for an Internal holiday. OK
// and a "Yes" store the record and write the whole array over FESTRA.DAT;
// every other way out leaves the array and the file as they were.
void EditHoliday(HolidayArray& array, const HolidayList& list, int recordNumber, int lineNumber);

// The texts of the edit menu's twelve items for a holiday and its list line.
std::vector<std::string> EditMenuTexts(const HolidayRecord& record, std::string_view lineText);

}  // namespace festra
