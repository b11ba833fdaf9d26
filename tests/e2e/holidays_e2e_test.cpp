// The real festra in a pseudo-terminal on a copy of the sample FESTRA.DAT:
// the holiday options opened from the main menu, the list, an add, an edit
// and a delete, and the bytes of FESTRA.DAT afterwards; F3 on a holiday's
// screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "holidays/holiday_record.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

namespace fs = std::filesystem;

// The holiday options menu's items, centred on column 40 from row 9.
constexpr int MenuItemCol = 28;
constexpr int FirstMenuRow = 9;
// The pick lists' lines: 39 characters from column 20, from row 9.
constexpr int FirstLineRow = 9;

bool LacksTerminalLayer(PtySession& s) {
  s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); }, Millis{10000});
  return !s.Running() && s.Output().find("no terminal layer") != std::string::npos;
}

class HolidaysE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* samples = std::getenv("FESTRA_SAMPLES");
    ASSERT_NE(samples, nullptr);
    sample_ = fs::path(samples) / "FESTRA.DAT";
    ASSERT_TRUE(fs::exists(sample_)) << sample_;
    fs::copy_file(sample_, dir_ / "FESTRA.DAT");
  }

  PtyOptions Festra(const std::string& today) const {
    PtyOptions options;
    options.workdir = dir_.string();
    options.env = {{"FESTRA_TODAY", today}};
    return options;
  }

  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
  fs::path sample_;
};

// Waits for `text` and fails the test with the screen when it does not come.
#define ASSERT_SHOWN(s, text) \
  ASSERT_TRUE((s).WaitForText(text)) << "no '" << (text) << "' on\n" << (s).ScreenText()

// The text of pick list line `n` (1 for the top row), date and name.
std::string ListLine(const PtySession& s, int n) {
  std::string text;
  for (int col = 20; col <= 56; ++col) text += s.CellAt(col, FirstLineRow + n - 1).glyph;
  return text;
}

// Waits until the pick list shows `lines` from its top row on.
bool ListShows(PtySession& s, const std::vector<std::string>& lines) {
  return s.WaitFor([&lines](const PtySession& x) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (ListLine(x, static_cast<int>(i) + 1) != lines[i]) return false;
    return true;
  });
}

TEST_F(HolidaysE2e, ListAddEditAndDeleteOnTheSampleFile) {
  PtySession s(Festra("1996-03-15"));
  ASSERT_FALSE(LacksTerminalLayer(s)) << "festra says it has no terminal layer";
  ASSERT_SHOWN(s, "Holiday Database Options");
  s.Press("Down").Press("Down").Press("Enter");
  ASSERT_SHOWN(s, "Global Extension Change");
  ASSERT_TRUE(s.FindText("Holiday Database"));

  // List Holidays: the sample in file order with the dates of 1996.
  for (int i = 0; i < 4; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_SHOWN(s, "Holiday List");
  ASSERT_SHOWN(s, "ESCape Cancels!");
  EXPECT_TRUE(ListShows(
      s, {"01/01 New Year's Day                 ", "12/31 New Year's Eve                 ",
          "01/15 Martin Luther King Day         ", "02/14 Valentine's Day                "}))
      << s.ScreenText();
  s.Press("End");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return x.ContainsText("12/06 Hanukkah"); }))
      << s.ScreenText();
  s.Press("Esc");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return !x.ContainsText("Holiday List"); }));

  // Add New Holiday, chosen with two clicks: the first moves the bar.
  s.Send(Click(MenuItemCol + 2, FirstMenuRow));
  s.WaitQuiet(Millis{100});
  s.Send(Click(MenuItemCol + 2, FirstMenuRow));
  ASSERT_SHOWN(s, "Enter Holiday Name");
  s.Send("Groundhog Day");
  s.Press("Enter");
  ASSERT_SHOWN(s, "Enter Screen Title");
  s.Send("grnd hog.bbs");
  s.Press("Enter");
  ASSERT_SHOWN(s, "Select Holiday Type");
  s.Press("Enter");
  ASSERT_SHOWN(s, "Select Month");
  s.Press("Down").Press("Enter");
  ASSERT_SHOWN(s, "Enter Day in the Month");
  s.Send("30");
  s.Press("Enter");
  ASSERT_SHOWN(s, "Valid days in February are 1 thru 29!");
  s.Press("Enter");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return !x.ContainsText("Valid days"); }));
  s.Send("2");
  s.Press("Enter");
  ASSERT_SHOWN(s, "Enter Days to Shift");
  s.Press("Enter");
  ASSERT_SHOWN(s, "OK to add new holiday to database?");
  s.Press("Enter");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
    return x.ContainsText("Global Extension Change") && !x.ContainsText("OK to add");
  })) << s.ScreenText();

  // Edit Holiday: Valentine's Day switched off. The bar starts on the line
  // last picked in any of the lists, the end of the list view.
  s.Press("Down").Press("Enter");
  ASSERT_SHOWN(s, "Select Holiday To Edit");
  s.Press("Home");
  for (int i = 0; i < 3; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_SHOWN(s, "Holiday Name:  Valentine's Day");
  for (int i = 0; i < 3; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_SHOWN(s, "On/Off Switch: Off");
  s.Press("End").Press("Enter");
  ASSERT_SHOWN(s, "Saving New Holiday. Are you sure?");
  s.Press("Enter");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
    return x.ContainsText("Global Extension Change") && !x.ContainsText("Saving New");
  })) << s.ScreenText();

  // Delete Holiday: the bar starts on the line last picked; New Year's Eve goes.
  s.Press("Down").Press("Enter");
  ASSERT_SHOWN(s, "Select Holiday To Delete");
  s.Press("Up").Press("Up").Press("Enter");
  ASSERT_SHOWN(s, "OK to delete New Year's Eve?");
  s.Press("Up").Press("Enter");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
    return x.ContainsText("Global Extension Change") && !x.ContainsText("OK to delete");
  })) << s.ScreenText();

  // The list is built again from the file.
  s.Press("Down").Press("Down").Press("Enter");
  ASSERT_SHOWN(s, "Holiday List");
  EXPECT_TRUE(ListShows(
      s, {"01/01 New Year's Day                 ", "01/15 Martin Luther King Day         "}))
      << s.ScreenText();
  s.Press("Esc");
  s.WaitQuiet(Millis{100});
  s.Press("Esc");
  ASSERT_SHOWN(s, "Festra! Database Management");
  s.WaitQuiet(Millis{100});
  s.Press("Esc");
  const ExitStatus status = s.WaitExit();
  ASSERT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);

  // The sample's records less the second, the fourth switched off, the new one last.
  std::vector<std::uint8_t> expected = testing::ReadBytes(sample_);
  ASSERT_GE(expected.size(), 4 * HolidayRecordSize);
  expected[3 * HolidayRecordSize + 45] = 0;
  expected.erase(expected.begin() + HolidayRecordSize, expected.begin() + 2 * HolidayRecordSize);
  HolidayRecord added;
  added.Name = "Groundhog Day";
  added.ScreenFileName = "GRNDHOG.BBS";
  added.OnOffSwitch = 1;
  added.Type = HolidayConstant;
  added.Month = 2;
  added.Day = 2;
  const HolidayRecordBytes bytes = EncodeHoliday(added);
  expected.insert(expected.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(testing::ReadBytes(dir_ / "FESTRA.DAT"), expected);
}

// F3 in the list: the screen file of the holiday under the bar, found on the
// DOS drive the environment maps, drawn as ANSI; any key brings the list back.
TEST_F(HolidaysE2e, F3ShowsTheScreenOfTheHolidayUnderTheBar) {
  ConfigRecord config;
  config.SourcePath = "C:\\SCREENS\\";
  config.AnsiFileType = "BBS";
  config.BbsPackage = 4;  // ANSI Normal
  const ConfigBytes ini = EncodeConfigRecord(config);
  testing::WriteBytes(dir_ / "FESTRA.INI", {ini.begin(), ini.end()});
  fs::create_directories(dir_ / "c" / "screens");
  const std::string screen = "junk\x1b[2J\x1b[1;31mHappy\x1b[0m \xc9\xcd\x1b[3;5HNew Year";
  testing::WriteBytes(dir_ / "c" / "screens" / "newyear.bbs", {screen.begin(), screen.end()});
  PtyOptions options = Festra("1996-03-15");
  options.env["FESTRA_DRIVE_C"] = (dir_ / "c").string();
  PtySession s(options);
  ASSERT_SHOWN(s, "Holiday Database Options");
  s.Press("Down").Press("Down").Press("Enter");
  ASSERT_SHOWN(s, "Global Extension Change");
  for (int i = 0; i < 4; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_SHOWN(s, "Holiday List");
  s.Send("\x1bOR");  // F3
  ASSERT_SHOWN(s, "    New Year");
  EXPECT_EQ(s.RowText(1).substr(0, 12), "Happy \u2554\u2550") << s.ScreenText();
  EXPECT_EQ(s.RowText(3).substr(0, 12), "    New Year");
  EXPECT_FALSE(s.ContainsText("junk"));
  EXPECT_NE(s.CellAt(1, 1).fg, s.CellAt(7, 1).fg) << "bright red, then light grey";
  EXPECT_FALSE(s.ContainsText("Holiday List"));
  s.Send("x");
  ASSERT_TRUE(ListShows(s, {"01/01 New Year's Day                 "})) << s.ScreenText();
  ASSERT_SHOWN(s, "ESCape Cancels!");
  s.Press("Esc").Press("Esc");
  ASSERT_SHOWN(s, "Festra! Database Management");
  s.Press("Esc");
  EXPECT_TRUE(s.WaitExit(Millis{10000}).exited);
}

}  // namespace
}  // namespace festra::e2e
