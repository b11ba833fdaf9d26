#include "holidays/holiday_listing.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace festra
