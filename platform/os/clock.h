// Today's date: the system clock, or the FESTRA_TODAY setting (YYYY-MM-DD).
#pragma once

#include <optional>
#include <string>

#include "core/date.h"

namespace festra {

// The weekday of a Gregorian date, 0 = Sunday.
int WeekDayOf(int year, int month, int day);

// Parses "YYYY-MM-DD" (a real date, years 1 to 9999); nothing when malformed.
std::optional<DateRecord> ParseDateSetting(const std::string& text);

// The same day and month in `year` (29 February becomes the 28th outside
// leap years), with its weekday.
DateRecord WithYear(const DateRecord& date, int year);

// The date for the run. With FESTRA_TODAY set and malformed, `error` is filled
// and the system date is given.
DateRecord ReadToday(std::string& error);

}  // namespace festra
