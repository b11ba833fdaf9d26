// The fourteen moveable feasts that the table holidays take their dates from,
// in the order of the pairs of a year: Easter and the days counted from it
// (Western, Gregorian computus), and the Jewish holidays from the Hebrew
// calendar, each on the Gregorian day itself (not the evening before).
#pragma once

#include <array>
#include <optional>

#include "holidays/holiday_dates.h"

namespace festra {

// The years whose feasts are computed: the Gregorian calendar from its first
// whole year, and four-digit years.
constexpr int MoveableFeastsFirstYear = 1583;
constexpr int MoveableFeastsLastYear = 3999;
constexpr int MoveableFeastCount = 14;

enum MoveableFeast {
  MardiGras = 1,   // Easter - 47
  AshWednesday,    // Easter - 46
  PalmSunday,      // Easter - 7
  Passover,        // 15 Nisan
  HolyThursday,    // Easter - 3
  GoodFriday,      // Easter - 2
  EasterSunday,    //
  RogationSunday,  // Easter + 35
  AscensionDay,    // Easter + 39
  Pentecost,       // Easter + 49
  TrinitySunday,   // Easter + 56
  RoshHashanah,    // 1 Tishri
  YomKippur,       // 10 Tishri
  Hanukkah,        // 25 Kislev
};

// Western Easter Sunday of a Gregorian year.
DateValue EasterDate(int year);

// The feast's date in the Gregorian year (meant for MoveableFeastsFirstYear to
// MoveableFeastsLastYear). Hanukkah is the 25 Kislev that falls in the year.
// From 3032 on it falls on 1 to 5 January now and then: a year that holds two
// gives the December one, a year that holds none has no date.
std::optional<DateValue> MoveableFeastDate(int year, MoveableFeast feast);

// All fourteen, in pair order.
std::array<std::optional<DateValue>, MoveableFeastCount> MoveableFeastDates(int year);

}  // namespace festra
