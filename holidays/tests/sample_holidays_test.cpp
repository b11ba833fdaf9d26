// The sample FESTRA.DAT the build writes from data/holidays/holidays.txt.
#include <gtest/gtest.h>

#include <map>

#include "holidays/holiday_dates.h"
#include "holidays/holiday_list.h"
#include "tests/support/holiday_fixtures.h"
#include "util/date.h"

namespace festra {
namespace {

// FESTRA.DAT read and its list filled, as the options menu does without its messages.
bool Built(HolidayArray& array, HolidayList& list) {
  return !ReadHolidays(array) && FillHolidayList(array, list);
}

using testing::HolidayFileTest;

class SampleHolidays : public HolidayFileTest {
 protected:
  void SetUp() override {
    HolidayFileTest::SetUp();
    testing::CopySamples(dir_, {"FESTRA.DAT"});
  }

  // Name -> the dates of its lines, joined by blanks.
  std::map<std::string, std::string> DatesFor(int year) {
    Today.Year = static_cast<std::uint16_t>(year);
    HolidayArray array;
    HolidayList list;
    EXPECT_TRUE(Built(array, list));
    std::map<std::string, std::string> dates;
    for (const auto& line : list) {
      const std::string text = line.Text();
      auto& d = dates[TrimName(text.substr(6, 31))];
      d += (d.empty() ? "" : " ") + text.substr(0, 5);
    }
    return dates;
  }

  static std::string TrimName(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
};

TEST_F(SampleHolidays, DatesOfSeveralYears) {
  struct Case {
    int year;
    std::map<std::string, std::string> dates;
  } cases[] = {
      {1995,
       {
           {"New Year's Day", "01/01"},
           {"New Year's Eve", "12/31"},
           {"Martin Luther King Day", "01/16"},
           {"Presidents' Day", "02/20"},
           {"Mother's Day", "05/14"},
           {"Memorial Day", "05/29"},
           {"Father's Day", "06/18"},
           {"Labor Day", "09/04"},
           {"Election Day", "11/07"},
           {"Thanksgiving", "11/23"},
           {"Day after Thanksgiving", "11/24"},
           {"Christmas Eve", "12/24"},
           {"Boxing Day", "12/26"},
           {"Friday the 13th", "10/13 01/13"},
           {"Secretaries' Day", "04/26"},
           {"Mardi Gras", "02/28"},
           {"Easter", "04/16"},
           {"Hanukkah", "10/18"},
       }},
      // A leap year inside the table.
      {1996,
       {
           {"Martin Luther King Day", "01/15"},
           {"Presidents' Day", "02/19"},
           {"Mother's Day", "05/12"},
           {"Memorial Day", "05/27"},
           {"Father's Day", "06/16"},
           {"Labor Day", "09/02"},
           {"Columbus Day", "10/14"},
           {"Election Day", "11/05"},
           {"Thanksgiving", "11/28"},
           {"Friday the 13th", "12/13 09/13"},
           {"Secretaries' Day", "04/24"},
           {"Mardi Gras", "02/20"},
           {"Good Friday", "04/05"},
           {"Easter", "04/07"},
           {"Pentecost", "05/26"},
           {"Yom Kippur", "09/23"},
       }},
      // A year past the table: its moveable feasts are computed.
      {2026,
       {
           {"Martin Luther King Day", "01/19"},
           {"Presidents' Day", "02/16"},
           {"Mother's Day", "05/10"},
           {"Memorial Day", "05/25"},
           {"Father's Day", "06/21"},
           {"Labor Day", "09/07"},
           {"Columbus Day", "10/12"},
           {"Election Day", "11/03"},
           {"Thanksgiving", "11/26"},
           {"Day after Thanksgiving", "11/27"},
           {"Friday the 13th", "03/13 11/13 02/13"},
           {"Secretaries' Day", "04/22"},
           {"Mardi Gras", "02/17"},
           {"Passover", "04/02"},
           {"Easter", "04/05"},
           {"Rosh Hashanah", "09/12"},
           {"Hanukkah", "12/05"},
       }},
  };
  for (const auto& c : cases) {
    const auto dates = DatesFor(c.year);
    for (const auto& [name, date] : c.dates) {
      ASSERT_TRUE(dates.count(name)) << name;
      EXPECT_EQ(dates.at(name), date) << name << " in " << c.year;
    }
  }
}

TEST_F(SampleHolidays, HoldsTheTableHolidaysInTheTablesOrderAndOneLock) {
  HolidayArray array;
  ASSERT_FALSE(ReadHolidays(array));
  EXPECT_EQ(array.Size() % HolidayRecordSize, 0u);
  const std::vector<std::string> tableOrder = {
      "Mardi Gras",     "Ash Wednesday", "Palm Sunday",     "Passover",      "Holy Thursday",
      "Good Friday",    "Easter",        "Rogation Sunday", "Ascension Day", "Pentecost",
      "Trinity Sunday", "Rosh Hashanah", "Yom Kippur",      "Hanukkah"};
  std::vector<std::string> table;
  int locked = 0;
  int types[4] = {0, 0, 0, 0};
  bool friday13 = false;
  bool secretaries = false;
  for (int n = 1; n <= array.Count(); ++n) {
    const HolidayRecord r = array.Record(n);
    ASSERT_LE(r.Type, HolidayInternal);
    ++types[r.Type];
    locked += r.AuthorLock;
    EXPECT_EQ(r.Reserved, (std::array<std::uint8_t, 10>{}));
    friday13 |= IsFriday13Holiday(r);
    secretaries |= IsSecretariesDayHoliday(r);
    if (r.Type == HolidayInternal && !IsFriday13Holiday(r) && !IsSecretariesDayHoliday(r))
      table.push_back(r.Name);
  }
  EXPECT_EQ(table, tableOrder);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(types[HolidayDefault], 0);
  EXPECT_GE(types[HolidayConstant], 5);
  EXPECT_GE(types[HolidayVariable], 5);
  EXPECT_TRUE(friday13);
  EXPECT_TRUE(secretaries);

  // 1997's row ends in zero pairs.
  EXPECT_EQ(DatesFor(1997).at("Passover"), "00/00");
  EXPECT_EQ(DatesFor(1997).at("Easter"), "03/30");
}

}  // namespace
}  // namespace festra
