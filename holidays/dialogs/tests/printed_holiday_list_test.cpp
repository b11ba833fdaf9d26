#include "holidays/dialogs/printed_holiday_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "holidays/dialogs/holiday_load.h"
#include "print/dialogs/print_job.h"
#include "tests/support/holiday_fixtures.h"
#include "tests/support/scripted_terminal.h"
#include "util/date.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using testing::DatBytes;
using testing::ExpectMessage;
using testing::Holiday;
using testing::ResetUserInterface;
using testing::ScriptedTerminal;

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    lines.push_back(text.substr(pos, end - pos));
  EXPECT_EQ(pos, text.size()) << "a last line without CR LF";
  return lines;
}

MenuItemText ListLine(const std::string& text, int record) {
  MenuItemText line;
  line.SetText(text);
  SetLineRecordNumber(line, record);
  return line;
}

TEST(YearSuffix, DropsTheCentury) {
  EXPECT_EQ(YearSuffix(1995), "/95");
  EXPECT_EQ(YearSuffix(2000), "/00");
  EXPECT_EQ(YearSuffix(999), "/999");
}

class PrintedHolidayList : public testing::HolidayFileTest {
 protected:
  void SetUp() override {
    HolidayFileTest::SetUp();
    ResetUserInterface();
    Today.Year = 1998;
    testing::CopySamples(dir_, {"Printer.Nme", "Printer.Cde", "fPrint.WIN"});
    ::setenv("FESTRA_LPT1", (dir_ / "printer.out").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("FESTRA_LPT1");
    HolidayFileTest::TearDown();
  }
};

TEST_F(PrintedHolidayList, ReportInTheListsOrder) {
  WriteDat(DatBytes({
      Holiday("Christmas", HolidayConstant, 12, 25, 0, 0, "XMAS.BBS", 1, 0),
      Holiday("Friday the 13th", HolidayInternal, 0, 0, 0, 0, "HD3074.ANS", 0, 1),
      Holiday("New Holiday", HolidayDefault, 0, 0, 0, 0, "NEW.RIP", 1, 0),
  }));
  HolidayArray array;
  ASSERT_TRUE(LoadHolidays(array));
  // The order the user last chose, whatever it was: here not the file's.
  const HolidayList list = {
      ListLine("      New Holiday                    On", 3),
      ListLine("11/13 Friday the 13th                Off", 2),
      ListLine("12/25 Christmas                      On", 1),
      ListLine("02/13 Friday the 13th                Off", 2),
      ListLine("03/13 Friday the 13th                Off", 2),
  };
  ScriptedTerminal term;
  term.Key(KeyEnter);  // "Begin Printing"
  PrintHolidayList(array, list);
  EXPECT_TRUE(term.ScriptDone());

  const std::string bar(75, '\xC4');
  const std::string blank = "\xB3" + std::string(75, ' ') + "\xB3";
  const std::string fridayTail = "Friday the 13th" + std::string(17, ' ') + "HD3074.ANS     " +
                                 "Off" + std::string(9, ' ') + "Yes";
  const std::vector<std::string> expected = {
      "[BON]",
      "\xDA" + bar + "\xBF",
      blank,
      "\xB3" + std::string(26, ' ') + "H O L I D A Y   L I S T" + std::string(26, ' ') + "\xB3",
      "\xB3" + std::string(12, ' ') + "Festra! Database Management v1.00  (C) 2026 Festra" +
          std::string(13, ' ') + "\xB3",
      blank,
      "\xC0" + bar + "\xD9",
      "[BOFF]",
      "Date      Name                            Code          On/Off  Author Locked",
      std::string(77, '\xC4'),
      "     /98  New Holiday" + std::string(21, ' ') + "NEW.RIP        On" + std::string(10, ' ') +
          "No",
      "11/13/98  " + fridayTail,
      "12/25/98  Christmas" + std::string(23, ' ') + "XMAS.BBS       On" + std::string(10, ' ') +
          "No",
      "02/13/98  " + fridayTail,
      "03/13/98  " + fridayTail,
      "",
      "[BON]A Total Of 5 Holidays![BOFF]",
  };
  const std::vector<std::string> spooled = SplitCrLf(testing::ReadText(dir_ / SpoolFileName));
  ASSERT_EQ(spooled.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(spooled[i], expected[i]) << "line " << i + 1;
  // The columns start at 1, 11, 43, 58 and 70.
  EXPECT_EQ(spooled[12].find("XMAS.BBS"), 42u);
  EXPECT_EQ(spooled[12].find("On"), 57u);
  EXPECT_EQ(spooled[12].rfind("No"), 69u);

  // Printed with the new Printer.Dft: Epson codes, box characters made plain.
  const std::vector<std::string> printed = SplitCrLf(testing::ReadText(dir_ / "printer.out"));
  ASSERT_EQ(printed.size(), expected.size());
  EXPECT_EQ(printed[0],
            "\x1B"
            "E");
  EXPECT_EQ(printed[1], "-" + std::string(75, '-') + "-");
  EXPECT_EQ(printed[2], "|" + std::string(75, ' ') + "|");
  EXPECT_EQ(printed[7],
            "\x1B"
            "F");
  EXPECT_EQ(printed[10], "     /98  New Holiday" + std::string(21, ' ') + "NEW.RIP        On" +
                             std::string(10, ' ') + "No");
  EXPECT_EQ(printed[15], "");
  EXPECT_EQ(printed[16],
            "\x1B"
            "EA Total Of 5 Holidays!\x1B"
            "F");
}

TEST_F(PrintedHolidayList, NothingIsWrittenWhenTheSpoolFileCannotBeMade) {
  fs::create_directory(dir_ / SpoolFileName);
  WriteDat(DatBytes({Holiday("Christmas", HolidayConstant, 12, 25)}));
  HolidayArray array;
  ASSERT_TRUE(LoadHolidays(array));
  ScriptedTerminal term;
  ExpectMessage(term, "File Access Denied!");
  PrintHolidayList(array, {ListLine("12/25 Christmas", 1)});
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_FALSE(fs::exists(dir_ / "printer.out"));
}

// Print.Tmp planted as a link (to a file that must not be overwritten) or as
// a FIFO (that would hold the job up): the job is refused and nothing printed.
TEST_F(PrintedHolidayList, ASpoolFileThatIsNoPlainFileIsRefused) {
  WriteDat(DatBytes({Holiday("Christmas", HolidayConstant, 12, 25)}));
  testing::WriteBytes(dir_ / "precious", {'k', 'e', 'e', 'p'});
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "link");
    fs::remove(dir_ / SpoolFileName);
    if (fifo) {
      ASSERT_EQ(::mkfifo((dir_ / SpoolFileName).c_str(), 0644), 0);
    } else {
      fs::create_symlink("precious", dir_ / SpoolFileName);
    }
    HolidayArray array;
    ASSERT_TRUE(LoadHolidays(array));
    ScriptedTerminal term;
    ExpectMessage(term, "Print.Tmp is not a plain file! Not printed.");
    PrintHolidayList(array, {ListLine("12/25 Christmas", 1)});
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(testing::ReadBytes(dir_ / "precious"),
              (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(dir_ / "printer.out"));
  }
}

}  // namespace
}  // namespace festra
