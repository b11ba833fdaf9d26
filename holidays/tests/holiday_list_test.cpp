#include "holidays/holiday_list.h"

#include <gtest/gtest.h>

#include "holidays/holiday_dates.h"
#include "tests/support/holiday_fixtures.h"
#include "util/date.h"
#include "util/memory.h"

namespace festra {
namespace {

// FESTRA.DAT read and its list filled, as the options menu does without its messages.
bool Built(HolidayArray& array, HolidayList& list) {
  return !ReadHolidays(array) && FillHolidayList(array, list);
}

using testing::DatBytes;
using testing::Holiday;
using testing::HolidayFileTest;

// Each line as "text|record number".
std::vector<std::string> Lines(const HolidayList& list) {
  std::vector<std::string> out;
  for (const auto& line : list)
    out.push_back(line.Text() + "|" + std::to_string(LineRecordNumber(line)));
  return out;
}

class HolidayListBuild : public HolidayFileTest {
 protected:
  void SetUp() override { HolidayFileTest::SetUp(); }
};

TEST_F(HolidayListBuild, LineLayout) {
  Today.Year = 1995;
  WriteDat(DatBytes({Holiday("Christmas", HolidayConstant, 12, 25),
                     Holiday("Boxing Day", HolidayDefault, 12, 26, 0, 0, "BOX.BBS", 0)}));
  HolidayArray array;
  HolidayList list;
  ASSERT_TRUE(Built(array, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Text(), "12/25 Christmas" + std::string(22, ' ') + "On");
  EXPECT_EQ(list[0].Text().size(), 39u);
  EXPECT_EQ(list[1].Text(), "      Boxing Day" + std::string(21, ' ') + "Off");
  EXPECT_EQ(list[0].Bytes[81], 0);  // the pick menu's mark byte
  EXPECT_EQ(std::vector<std::uint8_t>(list[1].Bytes.begin() + 82, list[1].Bytes.end()),
            (std::vector<std::uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(array.Count(), 2);
}

TEST_F(HolidayListBuild, FridayThe13thLinesAndTablePairsInFileOrder) {
  Today.Year = 1998;
  WriteDat(DatBytes({Holiday("Mardi Gras", HolidayInternal, 0, 0, 0, 0, "HD1001.BBS"),
                     Holiday("Friday the 13th", HolidayInternal, 0, 0, 0, 0, "hd3074.bbs", 0),
                     Holiday("Secretaries' Day", HolidayInternal, 0, 0, 0, 0, "HD3225.BBS"),
                     Holiday("Ash Wednesday", HolidayInternal, 0, 0, 0, 0, "HD1002.BBS"),
                     Holiday("Lucky Day", HolidayConstant, 6, 13, 0, 0, "HD3074.ANS")},
                    {1, 2, 3}));  // a trailing part of a record gives no line
  HolidayArray array;
  HolidayList list;
  ASSERT_TRUE(Built(array, list));
  const std::string pad(16, ' ');
  EXPECT_EQ(Lines(list), (std::vector<std::string>{
                             "02/24 Mardi Gras" + std::string(21, ' ') + "On|1",
                             "03/13 Friday the 13th" + pad + "Off|2",
                             "11/13 Friday the 13th" + pad + "Off|2",
                             "02/13 Friday the 13th" + pad + "Off|2",
                             "04/22 Secretaries' Day" + std::string(15, ' ') + "On|3",
                             "02/25 Ash Wednesday" + std::string(18, ' ') + "On|4",
                             "06/13 Lucky Day" + std::string(22, ' ') + "On|5",
                         }));
}

TEST_F(HolidayListBuild, EveryFridayThe13thHolidayGetsItsLines) {
  Today.Year = 1995;
  WriteDat(DatBytes({Holiday("Friday 13th", HolidayInternal, 0, 0, 0, 0, "HD3074.BBS"),
                     Holiday("Unlucky", HolidayInternal, 0, 0, 0, 0, "HD3074.ANS")}));
  HolidayArray array;
  HolidayList list;
  ASSERT_TRUE(Built(array, list));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].Text().substr(0, 17), "10/13 Friday 13th");
  EXPECT_EQ(list[1].Text().substr(0, 17), "01/13 Friday 13th");
  EXPECT_EQ(list[2].Text().substr(0, 13), "10/13 Unlucky");
  EXPECT_EQ(list[3].Text().substr(0, 13), "01/13 Unlucky");
  EXPECT_EQ(LineRecordNumber(list[3]), 2);
}

TEST_F(HolidayListBuild, FailuresLeaveNothingBuilt) {
  HolidayArray array;
  HolidayList list;
  EXPECT_TRUE(ReadHolidays(array).has_value());  // no FESTRA.DAT
  WriteDat(DatBytes({Holiday("Christmas", HolidayConstant, 12, 25)}));
  ASSERT_FALSE(ReadHolidays(array));
  FailAllocationAfter(0);
  EXPECT_FALSE(FillHolidayList(array, list));
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace festra
