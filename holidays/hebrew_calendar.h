// The Hebrew calendar by its arithmetic: the molad (mean new moon) of Tishri,
// the four postponements of New Year's day, and the year lengths that follow.
// Years are counted from the creation era (5787 begins in September 2026).
#pragma once

#include "holidays/day_number.h"

namespace festra {

// Years 3, 6, 8, 11, 14, 17 and 19 of each 19-year cycle have a second Adar.
bool IsHebrewLeapYear(int hebrewYear);

// The day of 1 Tishri (New Year, Rosh Hashanah) of the year.
DayNumber TishriFirst(int hebrewYear);

// 353, 354 or 355 days in a common year, 383, 384 or 385 in a leap year.
int HebrewYearLength(int hebrewYear);
// Heshvan has 30 days in a full year (355, 385), else 29; Kislev has 29 days
// in a short year (353, 383), else 30.
int HeshvanDays(int hebrewYear);
int KislevDays(int hebrewYear);

// 25 Kislev (the first day of Hanukkah) and 15 Nisan (the first day of
// Passover) of the year; Nisan falls in the spring after its Tishri.
DayNumber KislevTwentyFifth(int hebrewYear);
DayNumber NisanFifteenth(int hebrewYear);

}  // namespace festra
