#include "holidays/moveable_feasts.h"

#include "holidays/day_number.h"
#include "holidays/hebrew_calendar.h"

namespace festra {

namespace {

// The Hebrew year whose Tishri falls in the autumn of a Gregorian year.
int HebrewYearBegunIn(int year) {
  return year + 3761;
}

DayNumber EasterDay(int year) {
  const DateValue easter = EasterDate(year);
  return DayNumberOf(easter.Year, easter.Month, easter.Day);
}

DateValue DaysFromEaster(int year, int days) {
  return DateOfDayNumber(EasterDay(year) + days);
}

std::optional<DateValue> HanukkahIn(int year) {
  const DateValue late = DateOfDayNumber(KislevTwentyFifth(HebrewYearBegunIn(year)));
  if (late.Year == year) return late;
  // 25 Kislev of the Hebrew year begun in the autumn fell in January after:
  // the one of the year before may fall in this January.
  const DateValue early = DateOfDayNumber(KislevTwentyFifth(HebrewYearBegunIn(year) - 1));
  if (early.Year == year) return early;
  return std::nullopt;
}

}  // namespace

// The anonymous Gregorian algorithm (Meeus, Jones, Butcher): the paschal full
// moon from the golden number with the solar and lunar corrections of the
// century, then the Sunday after it.
DateValue EasterDate(int year) {
  const int a = year % 19;
  const int b = year / 100;
  const int c = year % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
          static_cast<std::uint16_t>(day)};
}

std::optional<DateValue> MoveableFeastDate(int year, MoveableFeast feast) {
  switch (feast) {
    case MardiGras:
      return DaysFromEaster(year, -47);
    case AshWednesday:
      return DaysFromEaster(year, -46);
    case PalmSunday:
      return DaysFromEaster(year, -7);
    case Passover:
      return DateOfDayNumber(NisanFifteenth(HebrewYearBegunIn(year) - 1));
    case HolyThursday:
      return DaysFromEaster(year, -3);
    case GoodFriday:
      return DaysFromEaster(year, -2);
    case EasterSunday:
      return EasterDate(year);
    case RogationSunday:
      return DaysFromEaster(year, 35);
    case AscensionDay:
      return DaysFromEaster(year, 39);
    case Pentecost:
      return DaysFromEaster(year, 49);
    case TrinitySunday:
      return DaysFromEaster(year, 56);
    case RoshHashanah:
      return DateOfDayNumber(TishriFirst(HebrewYearBegunIn(year)));
    case YomKippur:
      return DateOfDayNumber(TishriFirst(HebrewYearBegunIn(year)) + 9);
    case Hanukkah:
      return HanukkahIn(year);
  }
  return std::nullopt;
}

std::array<std::optional<DateValue>, MoveableFeastCount> MoveableFeastDates(int year) {
  std::array<std::optional<DateValue>, MoveableFeastCount> dates{};
  for (int slot = 1; slot <= MoveableFeastCount; ++slot)
    dates[static_cast<std::size_t>(slot - 1)] =
        MoveableFeastDate(year, static_cast<MoveableFeast>(slot));
  return dates;
}

}  // namespace festra
