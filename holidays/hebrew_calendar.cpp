#include "holidays/hebrew_calendar.h"

#include <cstdint>

namespace festra {

namespace {

// Time in parts: 1,080 to the hour, hours counted from 6 p.m., when the
// Hebrew day begins.
constexpr std::int64_t PartsPerHour = 1080;
constexpr std::int64_t PartsPerDay = 24 * PartsPerHour;
// The mean lunar month: 29 days 12 hours 793 parts.
constexpr std::int64_t LunarMonth = 29 * PartsPerDay + 12 * PartsPerHour + 793;
// The molad of Tishri of year 1 (BaHaRaD): Monday, 5 hours 204 parts. Days
// are counted so that day 1 is that Monday and day numbers divisible by 7
// are Sundays.
constexpr std::int64_t FirstMolad = 1 * PartsPerDay + 5 * PartsPerHour + 204;
// Day 1 of that count is DayNumber -2092590 (7 October 3761 BC, Julian).
constexpr DayNumber CountToDayNumber = -2092591;

enum Weekday { Sunday = 0, Monday = 1, Tuesday = 2, Wednesday = 3, Friday = 5 };

// Lunar months from the first molad to the molad of Tishri of the year.
std::int64_t MonthsBefore(int hebrewYear) {
  return (235 * static_cast<std::int64_t>(hebrewYear) - 234) / 19;
}

}  // namespace

bool IsHebrewLeapYear(int hebrewYear) {
  return (7 * static_cast<std::int64_t>(hebrewYear) + 1) % 19 < 7;
}

DayNumber TishriFirst(int hebrewYear) {
  const std::int64_t molad = FirstMolad + MonthsBefore(hebrewYear) * LunarMonth;
  std::int64_t day = molad / PartsPerDay;
  const std::int64_t time = molad % PartsPerDay;
  const int weekday = static_cast<int>(day % 7);
  if (time >= 18 * PartsPerHour) {
    // Molad zaken: a molad at or after noon moves New Year to the next day.
    ++day;
  } else if (weekday == Tuesday && time >= 9 * PartsPerHour + 204 &&
             !IsHebrewLeapYear(hebrewYear)) {
    // GaTaRaD: a common year begun on that Tuesday would run to 356 days; it
    // begins on Thursday (Wednesday is barred below).
    day += 2;
  } else if (weekday == Monday && time >= 15 * PartsPerHour + 589 &&
             IsHebrewLeapYear(hebrewYear - 1)) {
    // BeTUTaKPaT: the leap year before would have only 382 days.
    ++day;
  }
  // Lo ADU Rosh: New Year never falls on a Sunday, Wednesday or Friday.
  const int w = static_cast<int>(day % 7);
  if (w == Sunday || w == Wednesday || w == Friday) ++day;
  return day + CountToDayNumber;
}

int HebrewYearLength(int hebrewYear) {
  return static_cast<int>(TishriFirst(hebrewYear + 1) - TishriFirst(hebrewYear));
}

int HeshvanDays(int hebrewYear) {
  return HebrewYearLength(hebrewYear) % 10 == 5 ? 30 : 29;
}

int KislevDays(int hebrewYear) {
  return HebrewYearLength(hebrewYear) % 10 == 3 ? 29 : 30;
}

DayNumber KislevTwentyFifth(int hebrewYear) {
  constexpr int TishriDays = 30;
  return TishriFirst(hebrewYear) + TishriDays + HeshvanDays(hebrewYear) + 24;
}

DayNumber NisanFifteenth(int hebrewYear) {
  // Tishri, Heshvan, Kislev, Tevet 29, Shevat 30, in a leap year Adar I 30,
  // Adar 29, then 14 days into Nisan.
  const int daysBefore = 30 + HeshvanDays(hebrewYear) + KislevDays(hebrewYear) + 29 + 30 +
                         (IsHebrewLeapYear(hebrewYear) ? 30 : 0) + 29 + 14;
  return TishriFirst(hebrewYear) + daysBefore;
}

}  // namespace festra
