// The holiday list: one pick-list line per holiday with its date in the
// current year, its name and its on/off switch, built from FESTRA.DAT.
#pragma once

#include <cstdint>
#include <string>

#include "core/menu_item.h"
#include "holidays/holiday_file.h"

namespace festra {

// Lines numbered from 1 (element i - 1). Each slot: the line text in bytes
// 0..80, the mark byte 81 (0), the record number in bytes 82..85 (signed
// 32-bit little-endian, 1 for the file's first record).
using HolidayList = MenuItems;

std::int32_t LineRecordNumber(const MenuItemText& line);
void SetLineRecordNumber(MenuItemText& line, std::int32_t record);
// The date text, a blank, the name padded to 31, "Off" or "On".
std::string HolidayLineText(std::string_view dateText, const HolidayRecord& record);

// The lines of the records of `array` in file order, with their dates in
// Today's year and the extra lines of a Friday-the-13th holiday; nothing is
// shown. False (the list empty) when the memory cannot be had.
bool FillHolidayList(const HolidayArray& array, HolidayList& list);

}  // namespace festra
