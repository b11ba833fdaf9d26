// FESTRA.DAT as the dialogs load it and delete from it: what stands in the way
// is told in its message box.
#include "holidays/dialogs/holiday_load.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/keys.h"
#include "holidays/dialogs/holiday_delete.h"
#include "tests/support/holiday_fixtures.h"
#include "tests/support/scripted_terminal.h"
#include "util/memory.h"

namespace festra {
namespace {

using testing::DatBytes;
using testing::ExpectMessage;
using testing::FourHolidays;
using testing::Holiday;
using testing::HolidayFileTest;
using testing::ResetUserInterface;
using testing::ScriptedTerminal;

class HolidayFile : public HolidayFileTest {
 protected:
  void SetUp() override {
    HolidayFileTest::SetUp();
    ResetUserInterface();
  }
};

TEST_F(HolidayFile, LoadRefusesMissingShortAndOversizedFiles) {
  struct Case {
    int bytes;  // -1: no file
    const char* message;
  } cases[] = {
      {-1, "Unable to find FESTRA.DAT"},
      {0, "Unable to find any holidays!"},
      {1, "Unable to find any holidays!"},
      {63, "Unable to find any holidays!"},
      {65536, "Unable to use FESTRA.DAT. More than 1023 holidays!"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("FESTRA.DAT");
    if (c.bytes >= 0) WriteDat(std::vector<std::uint8_t>(static_cast<std::size_t>(c.bytes), 1));
    ScriptedTerminal term;
    ExpectMessage(term, c.message);
    HolidayArray array;
    EXPECT_FALSE(LoadHolidays(array)) << c.bytes;
    EXPECT_TRUE(term.ScriptDone()) << c.bytes;
    EXPECT_EQ(array.Count(), 0);
  }
}

TEST_F(HolidayFile, LoadReportsOpenErrorsAndMemoryShortage) {
  std::filesystem::create_directory("FESTRA.DAT");
  {
    ScriptedTerminal term;
    ExpectMessage(term, "File Access Denied!");
    HolidayArray array;
    EXPECT_FALSE(LoadHolidays(array));
    EXPECT_TRUE(term.ScriptDone());
  }
  std::filesystem::remove("FESTRA.DAT");
  WriteDat(DatBytes(FourHolidays()));
  ScriptedTerminal term;
  ExpectMessage(term, "Unable to get enough memory for holiday array!");
  FailAllocationAfter(0);
  HolidayArray array;
  EXPECT_FALSE(LoadHolidays(array));
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(HolidayFile, DeleteRemovesExactlyOneRecord) {
  const auto records = FourHolidays();
  const std::vector<std::uint8_t> tail = {4, 3, 2, 1, 0};
  for (int n : {1, 2, 4}) {
    WriteDat(DatBytes(records, tail));
    HolidayArray array;
    array.Bytes = ReadDat();
    ScriptedTerminal term;
    term.Check([&](const ScreenBuffer& s) {
          EXPECT_NE(testing::FindText(
                        s, "OK to delete " + records[static_cast<std::size_t>(n - 1)].Name + "?")
                        .first,
                    0);
        })
        .Key(KeyUp)
        .Key(KeyEnter);
    EXPECT_TRUE(DeleteHoliday(array, n)) << n;
    std::vector<HolidayRecord> rest = records;
    rest.erase(rest.begin() + (n - 1));
    // Every other record in order with its reserved bytes; the trailing part stays last.
    EXPECT_EQ(ReadDat(), DatBytes(rest, tail)) << n;
    EXPECT_EQ(ReadDat().size(), 4 * 64 + tail.size() - 64);
    EXPECT_EQ(array.Bytes, ReadDat());
  }

  WriteDat(DatBytes({records[0]}));
  HolidayArray array;
  array.Bytes = ReadDat();
  ScriptedTerminal term;
  term.Keys({KeyUp, KeyEnter});
  EXPECT_TRUE(DeleteHoliday(array, 1));
  EXPECT_TRUE(DatExists());
  EXPECT_TRUE(ReadDat().empty());
  ExpectMessage(term, "Unable to find any holidays!");
  EXPECT_FALSE(LoadHolidays(array));
}

TEST_F(HolidayFile, DeleteRefusalsAndNoLeaveTheFileAlone) {
  auto records = FourHolidays();
  records[0].Type = HolidayInternal;
  records[0].AuthorLock = 1;  // Internal is told first
  records[1].AuthorLock = 1;
  records[2].AuthorLock = 2;  // any set lock byte locks
  const auto bytes = DatBytes(records);
  WriteDat(bytes);
  HolidayArray array;
  array.Bytes = bytes;
  ScriptedTerminal term;
  ExpectMessage(term, "Unable to delete an internal holiday!");
  ExpectMessage(term, "Unable to delete selected holiday. Locked by Author!");
  ExpectMessage(term, "Unable to delete selected holiday. Locked by Author!");
  term.Key(KeyEnter);  // No is the default
  term.Key(KeyEsc);    // and Esc answers it
  for (int n : {1, 2, 3, 4, 4}) EXPECT_FALSE(DeleteHoliday(array, n)) << n;
  EXPECT_FALSE(DeleteHoliday(array, 0));
  EXPECT_FALSE(DeleteHoliday(array, 5));
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(ReadDat(), bytes);
  EXPECT_EQ(array.Bytes, bytes);
}

}  // namespace
}  // namespace festra
