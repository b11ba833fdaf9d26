#include "holidays/holiday_dates.h"

#include <gtest/gtest.h>

#include "holidays/holiday_file.h"
#include "holidays/moveable_feasts.h"
#include "tests/support/holiday_fixtures.h"
#include "util/date.h"

namespace festra {
namespace {

using testing::DatBytes;
using testing::Holiday;

TEST(HolidayDates, CalendarBasics) {
  EXPECT_EQ(DayOfWeek({2000, 1, 1}), 6);
  EXPECT_EQ(DayOfWeek({1995, 10, 13}), 5);
  EXPECT_EQ(DayOfWeek({1996, 2, 29}), 4);
  EXPECT_EQ(DayOfWeek({2026, 12, 22}), 2);
  for (int year : {1996, 2000, 2024}) EXPECT_TRUE(IsLeapYear(year)) << year;
  for (int year : {1995, 1900, 2100, 4000}) EXPECT_FALSE(IsLeapYear(year)) << year;
  EXPECT_EQ(MonthLength(1996, 2), 29);
  EXPECT_EQ(MonthLength(1900, 2), 28);
  EXPECT_EQ(MonthLength(1995, 0), 0);
  EXPECT_EQ(MonthLength(1995, 13), 0);
}

TEST(HolidayDates, AddAndSubtractDaysCrossMonthAndYearEnds) {
  struct Case {
    DateValue from;
    int days;  // negative: SubtractDays
    DateValue to;
  } cases[] = {
      {{1995, 12, 31}, 1, {1996, 1, 1}},  {{1996, 1, 1}, -1, {1995, 12, 31}},
      {{1996, 2, 28}, 1, {1996, 2, 29}},  {{1995, 2, 28}, 1, {1995, 3, 1}},
      {{1996, 3, 1}, -1, {1996, 2, 29}},  {{1995, 1, 300}, 1, {1995, 10, 28}},
      {{1995, 1, 31}, 127, {1995, 6, 7}}, {{1995, 1, 1}, -128, {1994, 8, 26}},
      {{1995, 3, 0}, -1, {1995, 2, 28}},  {{1995, 1, 65535}, 127, {2174, 10, 10}},
  };
  for (const auto& c : cases) {
    DateValue d = c.from;
    if (c.days >= 0)
      AddDays(d, static_cast<unsigned>(c.days));
    else
      SubtractDays(d, static_cast<unsigned>(-c.days));
    EXPECT_EQ(d, c.to) << c.from.Year << "-" << c.from.Month << "-" << c.from.Day << " by "
                       << c.days << " gave " << d.Year << "-" << d.Month << "-" << d.Day;
  }
}

TEST(HolidayDates, DateTextByRule) {
  struct Case {
    int year;
    HolidayRecord record;
    const char* text;
  } cases[] = {
      // Variable: the n-th and the last weekday of a month
      {1995, Holiday("Thanksgiving", HolidayVariable, 11, 4, 4), "11/23"},
      {1995, Holiday("Memorial Day", HolidayVariable, 5, 1, 5), "05/29"},
      {1995, Holiday("Mother's Day", HolidayVariable, 5, 0, 2), "05/14"},
      {1992, Holiday("Last Saturday", HolidayVariable, 2, 6, 5), "02/29"},
      {1993, Holiday("Last Saturday", HolidayVariable, 2, 6, 5), "02/27"},
      {1995, Holiday("Day after", HolidayVariable, 11, 4, 4, 1), "11/24"},
      // a week outside 1..5 takes the weekday number as the day
      {1995, Holiday("Odd week", HolidayVariable, 3, 4, 9), "03/04"},
      // a weekday above 6 still lands inside the month
      {1995, Holiday("Odd weekday", HolidayVariable, 3, 9, 5), "03/28"},
      // Constant with shifts across month and year ends
      {1995, Holiday("New Year's Eve+1", HolidayConstant, 12, 31, 0, 1), "01/01"},
      {1995, Holiday("New Year-1", HolidayConstant, 1, 1, 0, -1), "12/31"},
      {1996, Holiday("Feb 28+1", HolidayConstant, 2, 28, 0, 1), "02/29"},
      {1995, Holiday("Feb 28+1", HolidayConstant, 2, 28, 0, 1), "03/01"},
      {1995, Holiday("Feb 30", HolidayConstant, 2, 30), "02/30"},
      {1995, Holiday("Feb 30+1", HolidayConstant, 2, 30, 0, 1), "03/03"},
      {1996, Holiday("Feb 30+1", HolidayConstant, 2, 30, 0, 1), "03/02"},
      {1995, Holiday("Christmas", HolidayConstant, 12, 25), "12/25"},
      // values no editor makes: no date rather than a wrong one or a crash
      {1995, Holiday("Month 13", HolidayConstant, 13, 5), "     "},
      {1995, Holiday("Month 0", HolidayVariable, 0, 1, 1), "     "},
      {1995, Holiday("Day 300", HolidayConstant, 1, 300), "     "},
      {1995, Holiday("Day 300+1", HolidayConstant, 1, 300, 0, 1), "10/28"},
      // Default and unknown types have no date
      {1995, Holiday("Default", HolidayDefault, 7, 4), "     "},
      {1995, Holiday("Type 7", static_cast<HolidayType>(7), 7, 4), "     "},
      // Secretaries' Day, in any letter case, shift ignored
      {1993, Holiday("Secretaries", HolidayInternal, 0, 0, 0, 5, "HD3225.BBS"), "04/21"},
      {1994, Holiday("Secretaries", HolidayInternal, 0, 0, 0, 0, "hd3225.ans"), "04/27"},
      {1995, Holiday("Secretaries", HolidayInternal, 0, 0, 0, 0, "Hd3225"), "04/26"},
      {1996, Holiday("Secretaries", HolidayInternal, 0, 0, 0, 0, "HD3225.BBS"), "04/24"},
      // Friday the 13th: the year's first one
      {1998, Holiday("Friday 13th", HolidayInternal, 0, 0, 0, 0, "hd3074.bbs"), "02/13"},
      // the codes count only for Internal records
      {1995, Holiday("Not internal", HolidayConstant, 7, 4, 0, 0, "HD3225.BBS"), "07/04"},
      {1995, Holiday("Not internal", HolidayConstant, 7, 4, 0, 0, "HD3074.BBS"), "07/04"},
  };
  for (const auto& c : cases) {
    Today.Year = static_cast<std::uint16_t>(c.year);
    TableCounter = 0;
    EXPECT_EQ(HolidayDateText(c.record), c.text) << c.record.Name << " in " << c.year;
    EXPECT_EQ(TableCounter, 0) << c.record.Name;
  }
}

TEST(HolidayDates, TableHolidaysTakeThePairsInOrder) {
  const HolidayRecord table = Holiday("Table", HolidayInternal, 0, 0, 0, 0, "HD1000.BBS");
  // A code only counts at the start of the name: this is a table holiday too.
  const HolidayRecord late = Holiday("Table", HolidayInternal, 0, 0, 0, 0, "XHD3074.BBS");
  Today.Year = 1997;
  TableCounter = 0;
  EXPECT_EQ(HolidayDateText(table), "02/11");
  EXPECT_EQ(HolidayDateText(late), "02/12");
  EXPECT_EQ(HolidayDateText(table), "03/23");
  EXPECT_EQ(HolidayDateText(table), "00/00");
  EXPECT_EQ(TableCounter, 8);

  // Every pair of 1995 in order; a 15th table holiday has no pair and no date.
  Today.Year = 1995;
  TableCounter = 0;
  std::string texts;
  for (int i = 0; i < 15; ++i) texts += HolidayDateText(table) + " ";
  EXPECT_EQ(texts,
            "02/28 03/01 04/09 04/15 04/13 04/14 04/16 05/21 05/25 06/04 06/11 09/25 10/04 10/18 "
            "      ");
  EXPECT_EQ(TableCounter, 28);

  // Outside the table the feasts are computed: Mardi Gras, then Ash Wednesday.
  struct Case {
    int year;
    FeastRule rule;
    const char* first;
    const char* second;
  } cases[] = {
      {1992, FeastRule::Computed, "03/03", "03/04"},
      {2001, FeastRule::Computed, "02/27", "02/28"},
      {1583, FeastRule::Computed, "02/22", "02/23"},
      {3999, FeastRule::Computed, "03/02", "03/03"},
      {1582, FeastRule::Computed, "     ", "     "},
      {4000, FeastRule::Computed, "     ", "     "},
      // The table alone: no date outside 1993 to 2000, its pairs inside.
      {1992, FeastRule::TableOnly, "     ", "     "},
      {2026, FeastRule::TableOnly, "     ", "     "},
      {1997, FeastRule::TableOnly, "02/11", "02/12"},
  };
  for (const auto& c : cases) {
    Today.Year = static_cast<std::uint16_t>(c.year);
    TableHolidayRule = c.rule;
    TableCounter = 0;
    EXPECT_EQ(HolidayDateText(table), c.first) << c.year;
    EXPECT_EQ(HolidayDateText(table), c.second) << c.year;
    EXPECT_EQ(TableCounter, c.first[0] == ' ' ? 0 : 4) << c.year;
  }
  TableHolidayRule = FeastRule::Computed;

  // Computed years hand out fourteen pairs too; a 15th has no date.
  Today.Year = 2026;
  TableCounter = 0;
  texts.clear();
  for (int i = 0; i < 15; ++i) texts += HolidayDateText(table) + " ";
  EXPECT_EQ(texts,
            "02/17 02/18 03/29 04/02 04/02 04/03 04/05 05/10 05/14 05/24 05/31 09/12 09/21 12/05 "
            "      ");
}

// The year table keeps its own dates; these are the pairs where it differs
// from the feasts' rules (the README and the manual page list them).
TEST(HolidayDates, YearTableDiffersFromTheRulesOnlyWhereKnown) {
  std::string differences;
  for (int year = YearTableFirst; year <= YearTableLast; ++year) {
    const auto& row = YearTable[static_cast<std::size_t>(year - YearTableFirst)];
    const auto computed = MoveableFeastDates(year);
    for (int slot = 1; slot <= YearTablePairs; ++slot) {
      const auto at = static_cast<std::size_t>(2 * (slot - 1));
      const DateValue rule = *computed[static_cast<std::size_t>(slot - 1)];
      if (row[at] == rule.Month && row[at + 1] == rule.Day) continue;
      if (row[at] == 0 && row[at + 1] == 0) continue;  // no date in the table
      differences += std::to_string(year) + " " + std::to_string(slot) + ": " + TwoDigits(row[at]) +
                     "/" + TwoDigits(row[at + 1]) + " not " + TwoDigits(rule.Month) + "/" +
                     TwoDigits(rule.Day) + "\n";
    }
  }
  EXPECT_EQ(differences,
            "1993 9: 05/27 not 05/20\n"
            "1993 10: 06/06 not 05/30\n"
            "1995 14: 10/18 not 12/18\n"
            "1997 9: 05/09 not 05/08\n"
            "2000 9: 06/02 not 06/01\n");
}

TEST(HolidayDates, YearTableRowsAsPublished) {
  // First and last pairs of each year, and the zero pairs from 1997 on.
  EXPECT_EQ(YearTable[0][0], 2);
  EXPECT_EQ(YearTable[0][1], 23);
  EXPECT_EQ(YearTable[0][26], 12);
  EXPECT_EQ(YearTable[0][27], 9);
  EXPECT_EQ(YearTable[7][0], 3);
  EXPECT_EQ(YearTable[7][1], 7);
  EXPECT_EQ(YearTable[7][20], 6);
  EXPECT_EQ(YearTable[7][21], 18);
  for (std::size_t row = 4; row < 8; ++row) {
    for (std::size_t at : {6u, 7u, 22u, 23u, 24u, 25u, 26u, 27u}) EXPECT_EQ(YearTable[row][at], 0);
  }
}

TEST(HolidayDates, FridayThe13ths) {
  struct Case {
    int year;
    std::vector<std::string> dates;
  } cases[] = {
      {1993, {"08/13"}},
      {1995, {"01/13", "10/13"}},
      {1998, {"02/13", "03/13", "11/13"}},
      {2026, {"02/13", "03/13", "11/13"}},
  };
  for (const auto& c : cases) {
    const Friday13Dates found = Friday13DatesOf(c.year);
    ASSERT_EQ(found.Count, static_cast<int>(c.dates.size())) << c.year;
    for (int i = 0; i < found.Count; ++i)
      EXPECT_EQ(found.Dates[static_cast<std::size_t>(i)], c.dates[static_cast<std::size_t>(i)]);
  }

  // Any record whose screen file name begins with HD3074 counts, whatever its type.
  Today.Year = 1995;
  HolidayArray array;
  array.Bytes = DatBytes({Holiday("Christmas", HolidayConstant, 12, 25)});
  EXPECT_EQ(FindFriday13Holiday(array).Count, 0);
  array.Bytes = DatBytes({Holiday("Christmas", HolidayConstant, 12, 25),
                          Holiday("Odd", HolidayConstant, 1, 1, 0, 0, "hd3074.ans")});
  EXPECT_EQ(FindFriday13Holiday(array).Count, 2);
}

TEST(HolidayDates, NameLookUpsStayInsideTheirTables) {
  EXPECT_EQ(MonthName(2), "February");
  EXPECT_EQ(MonthName(0), "January");
  EXPECT_EQ(MonthName(13), "January");
  EXPECT_EQ(WeekdayName(6), "Saturday");
  EXPECT_EQ(WeekdayName(7), "unknown");
  EXPECT_EQ(WeekName(5), "Last");
  EXPECT_EQ(WeekName(0), "unknown");
  EXPECT_EQ(WeekName(6), "unknown");
}

}  // namespace
}  // namespace festra
