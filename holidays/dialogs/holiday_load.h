// FESTRA.DAT and the holiday list as the dialogs load them: what stood in the
// way is told in a message box.
#pragma once

#include "holidays/holiday_file.h"
#include "holidays/holiday_list.h"

namespace festra {

// ReadHolidays, and on a failure its message box or I/O error box.
[[nodiscard]] bool LoadHolidays(HolidayArray& array);

// Loads FESTRA.DAT into `array` and builds `list` from it in file order; false
// (after saying why) when either cannot be had, with both left empty.
[[nodiscard]] bool BuildHolidayList(HolidayArray& array, HolidayList& list);

}  // namespace festra
