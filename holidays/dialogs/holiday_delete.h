// "Delete Holiday": the checks and the question before a holiday is removed.
#pragma once

#include "holidays/holiday_file.h"

namespace festra {

// Refuses Internal and author-locked holidays, asks "OK to delete ...?" and
// rewrites FESTRA.DAT without record n (the array too). True when removed.
// A failure of the rewrite stops the program as SaveHolidays does.
[[nodiscard]] bool DeleteHoliday(HolidayArray& array, int n);

}  // namespace festra
