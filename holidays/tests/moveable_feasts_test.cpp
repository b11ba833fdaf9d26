#include "holidays/moveable_feasts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "holidays/day_number.h"
#include "holidays/hebrew_calendar.h"

namespace festra {
namespace {

std::string Text(const std::optional<DateValue>& date) {
  if (!date) return "-----";
  return TwoDigits(date->Month) + "/" + TwoDigits(date->Day);
}

int Weekday(const DateValue& date) {
  return WeekdayOfDayNumber(DayNumberOf(date.Year, date.Month, date.Day));
}

TEST(MoveableFeasts, PublishedDates) {
  // Published Easter Sundays: the earliest and latest possible ones, the
  // first Gregorian year, and years across five centuries.
  struct EasterCase {
    int year;
    const char* easter;
  } easters[] = {
      {1583, "04/10"}, {1700, "04/11"}, {1818, "03/22"}, {1886, "04/25"}, {1900, "04/15"},
      {1913, "03/23"}, {1943, "04/25"}, {2000, "04/23"}, {2008, "03/23"}, {2026, "04/05"},
      {2038, "04/25"}, {2100, "03/28"}, {2285, "03/22"},
  };
  for (const auto& c : easters)
    EXPECT_EQ(Text(MoveableFeastDate(c.year, EasterSunday)), c.easter) << c.year;

  // Published first days of Passover, Rosh Hashanah, Yom Kippur, Hanukkah
  // (nullptr: not checked). 2021 begins a leap year (5782); 2024's spring
  // ends one (5784, Passover late); 1984 and 2005 are New Years moved by the
  // two rules that look at leap years; 1899/2013 and 1929/1967/2043 the
  // earliest and latest New Years of their centuries.
  struct JewishCase {
    int year;
    const char* passover;
    const char* roshHashanah;
    const char* yomKippur;
    const char* hanukkah;
  } jewish[] = {
      {1899, nullptr, "09/05", nullptr, nullptr}, {1900, "04/14", "09/24", nullptr, nullptr},
      {1929, nullptr, "10/05", nullptr, nullptr}, {1943, "04/20", nullptr, nullptr, nullptr},
      {1967, nullptr, "10/05", nullptr, nullptr}, {1984, nullptr, "09/27", nullptr, nullptr},
      {1995, "04/15", "09/25", "10/04", "12/18"}, {1997, "04/22", "10/02", "10/11", "12/24"},
      {2005, "04/24", "10/04", "10/13", "12/26"}, {2008, "04/20", "09/30", "10/09", "12/22"},
      {2013, "03/26", "09/05", "09/14", "11/28"}, {2016, "04/23", "10/03", "10/12", "12/25"},
      {2021, "03/28", "09/07", "09/16", "11/29"}, {2024, "04/23", "10/03", "10/12", "12/26"},
      {2026, "04/02", "09/12", "09/21", "12/05"}, {2043, nullptr, "10/05", nullptr, nullptr},
  };
  for (const auto& c : jewish) {
    const std::pair<MoveableFeast, const char*> expected[] = {{Passover, c.passover},
                                                              {RoshHashanah, c.roshHashanah},
                                                              {YomKippur, c.yomKippur},
                                                              {Hanukkah, c.hanukkah}};
    for (const auto& [feast, text] : expected) {
      if (text != nullptr) {
        EXPECT_EQ(Text(MoveableFeastDate(c.year, feast)), text) << c.year;
      }
    }
  }
}

TEST(MoveableFeasts, EveryPairOfAYearInOrder) {
  std::string texts;
  for (const auto& date : MoveableFeastDates(2026)) texts += Text(date) + " ";
  EXPECT_EQ(texts,
            "02/17 02/18 03/29 04/02 04/02 04/03 04/05 05/10 05/14 05/24 05/31 09/12 09/21 12/05 ");
}

TEST(MoveableFeasts, HebrewYearLengthsOfEveryKind) {
  struct Case {
    int hebrewYear;
    int length;
    int heshvan;
    int kislev;
  } cases[] = {
      {5781, 353, 29, 29}, {5786, 354, 29, 30}, {5783, 355, 30, 30},
      {5784, 383, 29, 29}, {5782, 384, 29, 30}, {5787, 385, 30, 30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HebrewYearLength(c.hebrewYear), c.length) << c.hebrewYear;
    EXPECT_EQ(HeshvanDays(c.hebrewYear), c.heshvan) << c.hebrewYear;
    EXPECT_EQ(KislevDays(c.hebrewYear), c.kislev) << c.hebrewYear;
    EXPECT_EQ(IsHebrewLeapYear(c.hebrewYear), c.length > 380) << c.hebrewYear;
  }
}

// Hanukkah reaches 1 January from 3031 on: 3031 has none, 3032 has two.
TEST(MoveableFeasts, HanukkahOnlyInsideItsYear) {
  EXPECT_EQ(Text(MoveableFeastDate(3031, Hanukkah)), "-----");
  EXPECT_EQ(DateOfDayNumber(KislevTwentyFifth(3031 + 3761)), (DateValue{3032, 1, 1}));
  EXPECT_EQ(Text(MoveableFeastDate(3032, Hanukkah)), "12/19");
}

// What the calendars guarantee, over every year the feasts are computed for.
TEST(MoveableFeasts, WholeRangeKeepsTheCalendarsRules) {
  constexpr int Sunday = 0, Monday = 1, Tuesday = 2, Wednesday = 3, Thursday = 4, Friday = 5;
  struct FromEaster {
    MoveableFeast feast;
    int weekday;
  } const fromEaster[] = {
      {MardiGras, Tuesday},     {AshWednesday, Wednesday}, {PalmSunday, Sunday},
      {HolyThursday, Thursday}, {GoodFriday, Friday},      {RogationSunday, Sunday},
      {AscensionDay, Thursday}, {Pentecost, Sunday},       {TrinitySunday, Sunday},
  };
  for (int year = MoveableFeastsFirstYear; year <= MoveableFeastsLastYear; ++year) {
    SCOPED_TRACE(year);
    const auto dates = MoveableFeastDates(year);
    auto at = [&](MoveableFeast f) { return dates[static_cast<std::size_t>(f - 1)]; };
    for (int slot = 1; slot <= MoveableFeastCount; ++slot) {
      if (slot == Hanukkah) continue;
      ASSERT_TRUE(at(static_cast<MoveableFeast>(slot))) << slot;
      ASSERT_EQ(at(static_cast<MoveableFeast>(slot))->Year, year) << slot;
    }
    const DateValue easter = *at(EasterSunday);
    const int easterDay = easter.Month * 100 + easter.Day;
    ASSERT_TRUE(easterDay >= 322 && easterDay <= 425);
    ASSERT_EQ(Weekday(easter), Sunday);
    for (const auto& f : fromEaster) ASSERT_EQ(Weekday(*at(f.feast)), f.weekday) << f.feast;

    // Lo ADU Rosh: never on Sunday, Wednesday or Friday; so Passover never
    // on Monday, Wednesday or Friday, nor Yom Kippur on Friday or Sunday.
    const int rosh = Weekday(*at(RoshHashanah));
    ASSERT_TRUE(rosh != Sunday && rosh != Wednesday && rosh != Friday);
    const int passover = Weekday(*at(Passover));
    ASSERT_TRUE(passover != Monday && passover != Wednesday && passover != Friday);
    const int kippur = Weekday(*at(YomKippur));
    ASSERT_TRUE(kippur != Friday && kippur != Sunday);

    const int hebrewYear = year + 3761;
    const int length = HebrewYearLength(hebrewYear);
    ASSERT_TRUE(IsHebrewLeapYear(hebrewYear) ? length >= 383 && length <= 385
                                             : length >= 353 && length <= 355);
    // Nisan to Elul have fixed lengths: 163 days from 15 Nisan to 1 Tishri.
    ASSERT_EQ(TishriFirst(hebrewYear) - NisanFifteenth(hebrewYear - 1), 163);
    if (const auto hanukkah = at(Hanukkah)) {
      ASSERT_EQ(hanukkah->Year, year);
      ASSERT_TRUE(hanukkah->Month >= 11 || (year >= 3031 && hanukkah->Month == 1));
    }
  }
}

}  // namespace
}  // namespace festra
