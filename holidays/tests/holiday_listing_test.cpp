#include "holidays/holiday_listing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "holidays/holiday_dates.h"
#include "holidays/run_state.h"
#include "tests/support/holiday_fixtures.h"
#include "util/date.h"

namespace festra {
namespace {

using testing::DatBytes;
using testing::Holiday;

// Marks what went through the converter, to show that only record texts do.
std::string Marked(std::string_view text) {
  return "<" + std::string(text) + ">";
}

class HolidayListing : public ::testing::Test {
 protected:
  void SetUp() override { ResetHolidaysState(); }

  void Build(int year, const std::vector<HolidayRecord>& records) {
    Today.Year = static_cast<std::uint16_t>(year);
    array_.Bytes = DatBytes(records);
    ASSERT_TRUE(FillHolidayList(array_, list_));
  }

  HolidayArray array_;
  HolidayList list_;
};

TEST_F(HolidayListing, TextIsThePickListsLines) {
  Build(1995, {Holiday("Christmas", HolidayConstant, 12, 25),
               Holiday("Friday 13", HolidayInternal, 0, 0, 0, 0, "HD3074.BBS", 0)});
  EXPECT_EQ(HolidayListText(list_, Marked),
            "<12/25 Christmas                      On>\n"
            "<10/13 Friday 13                      Off>\n"
            "<01/13 Friday 13                      Off>\n");
}

TEST_F(HolidayListing, CsvQuotesDatesAndNames) {
  HolidayRecord odd = Holiday("Odd type", HolidayDefault, 0, 0);
  odd.Type = static_cast<HolidayType>(7);
  Build(1997, {
                  Holiday("Mardi Gras", HolidayInternal, 0, 0, 0, 0, "MARDI.BBS"),
                  Holiday("Ash, \"Wednesday\"", HolidayInternal, 0, 0, 0, 0, "ASH.BBS", 1, 1),
                  Holiday("Palm Sunday", HolidayInternal, 0, 0, 0, 0, "PALM.BBS"),
                  Holiday("Passover", HolidayInternal, 0, 0, 0, 0, "PASSOVER.BBS"),
                  Holiday("No rule", HolidayDefault, 0, 0, 0, 0, "NONE.BBS", 0),
                  Holiday("Feb 30", HolidayConstant, 2, 30, 0, 0, "FEB30.BBS"),
                  odd,
              });
  const std::string plain =
      HolidayListCsv(array_, list_, 1997, [](std::string_view t) { return std::string(t); });
  EXPECT_EQ(plain,
            "date,name,screen_file,type,switch,lock,record\r\n"
            "1997-02-11,Mardi Gras,MARDI.BBS,Internal,On,No,1\r\n"
            "1997-02-12,\"Ash, \"\"Wednesday\"\"\",ASH.BBS,Internal,On,Yes,2\r\n"
            "1997-03-23,Palm Sunday,PALM.BBS,Internal,On,No,3\r\n"
            ",Passover,PASSOVER.BBS,Internal,On,No,4\r\n"  // the table's 00/00
            ",No rule,NONE.BBS,Default,Off,No,5\r\n"
            ",Feb 30,FEB30.BBS,Constant,On,No,6\r\n"  // shown as 02/30, not a date
            ",Odd type,HOLIDAY.BBS,unknown,On,No,7\r\n");

  // Names and screen files go through the converter, nothing else does.
  const std::string marked = HolidayListCsv(array_, list_, 1997, Marked);
  EXPECT_NE(marked.find("1997-02-11,<Mardi Gras>,<MARDI.BBS>,Internal,On,No,1\r\n"),
            std::string::npos)
      << marked;
}

// The Friday-the-13th lines carry their own dates and the one record number;
// the years of four digits are written as such.
TEST_F(HolidayListing, CsvRowPerLine) {
  Build(1583, {Holiday("Friday 13", HolidayInternal, 0, 0, 0, 0, "hd3074.bbs")});
  const std::string csv =
      HolidayListCsv(array_, list_, 1583, [](std::string_view t) { return std::string(t); });
  EXPECT_EQ(csv,
            "date,name,screen_file,type,switch,lock,record\r\n"
            "1583-05-13,Friday 13,hd3074.bbs,Internal,On,No,1\r\n");
}

// The CSV date is the day the rule gives, in the year a shift carries it to;
// the list line keeps MM/DD. Checked for every year up to 3998 against the
// C++ calendar, for shifts across month and year ends in both directions
// (from 3999 on a shift can reach the year 4000, which has no leap day here).
TEST_F(HolidayListing, CsvDatesAreTheRulesDaysInEveryYear) {
  using namespace std::chrono;
  struct Rule {
    HolidayRecord Record;
    // The day the rule gives in a year, by the C++ calendar.
    sys_days (*Day)(int year);
  };
  const std::vector<Rule> rules = {
      {Holiday("Dec 31 + 1", HolidayConstant, 12, 31, 0, 1),
       [](int y) { return sys_days{year{y} / December / 31} + days{1}; }},
      {Holiday("Dec 31 + 60", HolidayConstant, 12, 31, 0, 60),
       [](int y) { return sys_days{year{y} / December / 31} + days{60}; }},
      {Holiday("Nov 15 + 127", HolidayConstant, 11, 15, 0, 127),
       [](int y) { return sys_days{year{y} / November / 15} + days{127}; }},
      {Holiday("Jan 1 - 1", HolidayConstant, 1, 1, 0, -1),
       [](int y) { return sys_days{year{y} / January / 1} - days{1}; }},
      {Holiday("Feb 10 - 128", HolidayConstant, 2, 10, 0, -128),
       [](int y) { return sys_days{year{y} / February / 10} - days{128}; }},
      {Holiday("Mar 1 - 1", HolidayConstant, 3, 1, 0, -1),
       [](int y) { return sys_days{year{y} / March / 1} - days{1}; }},
      {Holiday("Feb 28 + 1", HolidayConstant, 2, 28, 0, 1),
       [](int y) { return sys_days{year{y} / February / 28} + days{1}; }},
      {Holiday("Jul 4", HolidayConstant, 7, 4), [](int y) { return sys_days{year{y} / July / 4}; }},
      // Variable: weekday in the day field, week 1..4 or 5 for the last.
      {Holiday("Last Mon Dec + 7", HolidayVariable, 12, 1, 5, 7),
       [](int y) { return sys_days{year{y} / December / Monday[last]} + days{7}; }},
      {Holiday("1st Sun Jan - 7", HolidayVariable, 1, 0, 1, -7),
       [](int y) { return sys_days{year{y} / January / Sunday[1]} - days{7}; }},
      {Holiday("4th Thu Nov + 40", HolidayVariable, 11, 4, 4, 40),
       [](int y) { return sys_days{year{y} / November / Thursday[4]} + days{40}; }},
      {Holiday("Last Fri Feb + 1", HolidayVariable, 2, 5, 5, 1),
       [](int y) { return sys_days{year{y} / February / Friday[last]} + days{1}; }},
      {Holiday("1st Sat Mar - 1", HolidayVariable, 3, 6, 1, -1),
       [](int y) { return sys_days{year{y} / March / Saturday[1]} - days{1}; }},
  };
  std::vector<HolidayRecord> records;
  for (const Rule& rule : rules) records.push_back(rule.Record);
  const auto plain = [](std::string_view t) { return std::string(t); };

  for (int y = 1; y <= 3998; ++y) {
    Build(y, records);
    ASSERT_EQ(list_.size(), rules.size());
    std::istringstream csv(HolidayListCsv(array_, list_, y, plain));
    std::string row;
    std::getline(csv, row);
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const year_month_day day{rules[i].Day(y)};
      char iso[16];
      char mmdd[8];
      std::snprintf(iso, sizeof iso, "%04d-%02u-%02u", static_cast<int>(day.year()),
                    static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
      std::snprintf(mmdd, sizeof mmdd, "%02u/%02u", static_cast<unsigned>(day.month()),
                    static_cast<unsigned>(day.day()));
      std::getline(csv, row);
      ASSERT_EQ(row.substr(0, row.find(',')), iso) << rules[i].Record.Name << " in " << y;
      ASSERT_EQ(list_[i].Text().substr(0, 5), mmdd) << rules[i].Record.Name << " in " << y;
    }
  }

  // The two days that listed with the wrong year or none.
  Build(2026, records);
  EXPECT_NE(HolidayListCsv(array_, list_, 2026, plain).find("\r\n2027-01-04,Last Mon Dec + 7,"),
            std::string::npos);
  Build(2027, records);
  EXPECT_NE(HolidayListCsv(array_, list_, 2027, plain).find("\r\n2028-02-29,Dec 31 + 60,"),
            std::string::npos);
  EXPECT_EQ(list_[1].Text().substr(0, 5), "02/29");
  Build(3999, records);
  EXPECT_NE(HolidayListCsv(array_, list_, 3999, plain).find("\r\n4000-03-01,Dec 31 + 60,"),
            std::string::npos);
}

// Beyond 9999 a year takes its sign, as ISO 8601 writes it.
TEST_F(HolidayListing, CsvYearBeyondFourDigits) {
  Build(9999, {Holiday("Dec 31 + 1", HolidayConstant, 12, 31, 0, 1)});
  EXPECT_NE(HolidayListCsv(array_, list_, 9999, [](std::string_view t) { return std::string(t); })
                .find("\r\n+10000-01-01,"),
            std::string::npos);
}

}  // namespace
}  // namespace festra
