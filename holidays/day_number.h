// Days counted across the Gregorian calendar, so that dates of different
// calendars can be compared and moved by whole days.
#pragma once

#include <cstdint>

#include "holidays/holiday_dates.h"

namespace festra {

// Day 0 is 1 January 1970 (proleptic Gregorian); earlier days are negative.
using DayNumber = std::int64_t;

DayNumber DayNumberOf(int year, int month, int day);
DateValue DateOfDayNumber(DayNumber number);
// 0 = Sunday .. 6 = Saturday.
int WeekdayOfDayNumber(DayNumber number);

}  // namespace festra
