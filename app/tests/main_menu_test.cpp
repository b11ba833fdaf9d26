/*
 * Runs the main menu, the exit reminder and the whole program against a scripted terminal and
 * compares the screen cell by cell. A test resets the shared interface state, paints the start
 * screen or lets RunFestra do it, queues keys and checks, and then makes the call that plays them.
 * A queued check sees the screen as it stands at its place between the keys, so the script must be
 * complete before RunMainMenu or RunFestra starts. ScriptDone afterwards shows that the call used
 * up the script and did not return early.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/festra_app.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_terminal.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "util/date.h"
#include "util/memory.h"
#include "util/strings.h"
#include "util/title_fragments.h"

namespace festra {
namespace {

using testing::FindText;
using testing::ResetUserInterface;
using testing::RowText;
using testing::ScriptedTerminal;

// The main menu: width 31 on column 40, rows 6 to 15, items on rows 9 to 14
// in columns 26 to 52.
constexpr int MenuX1 = 24, MenuX2 = 54, FirstItemRow = 9, ItemCol = 26, ItemLastCol = 52;
// The fifth item: FirstItemRow 9 + 4.
constexpr int SeparatorRow = 13;

// A fresh directory to run the whole program in, so that the files it
// creates never land in the source tree.
class InTempDir {
 public:
  // The body may use dir_ because members are constructed before it runs.
  explicit InTempDir(bool samples = false) {
    if (samples) testing::CopySamples(dir_.Path());
  }

 private:
  testing::ScratchDir dir_{true};
};

// One cell with another attribute makes the row count as not lit, so a bar that is too short
// fails. All 27 columns from 26 to 52 are looked at.
bool BarOn(const ScreenBuffer& s, int row) {
  for (int c = ItemCol; c <= ItemLastCol; ++c) {
    if (s.Attr(c, row) != ColourScheme.MenuBar) return false;
  }
  return true;
}

// Draws into the global Screen and needs no ScriptedTerminal: TitleLineAndBackground reads the
// result directly.
void StartScreen() {
  PaintBackground();
  DrawTitleLine();
}

TEST(MainMenu, LayoutAndTitle) {
  ResetUserInterface();
  StartScreen();
  // A copy, to prove at the end that the menu puts back every cell it covered, its shadow
  // included.
  const ScreenBuffer before = Screen;
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(MenuX1, 6), 0xC9);
    EXPECT_EQ(s.Char(MenuX2, 15), 0xBC);
    EXPECT_EQ(RowText(s, 7, MenuX1 + 1, MenuX2 - 1), " Festra! Database Management ");
    const char* const items[] = {"Configure Festra!",
                                 "Swap Database Options",
                                 "Holiday Database Options",
                                 "Set Default Printer",
                                 nullptr,
                                 "EXIT"};
    // A null entry is the separator. Its line is built in a loop because "─" takes several bytes
    // in UTF-8, which std::string(27, c) cannot repeat.
    for (int i = 0; i < 6; ++i) {
      std::string expected;
      if (items[i] == nullptr) {
        for (int n = 0; n < 27; ++n) expected += "─";
      } else {
        expected = CenterText(items[i], 27);
      }
      EXPECT_EQ(RowText(s, FirstItemRow + i, ItemCol, ItemLastCol), expected) << i + 1;
    }
    EXPECT_TRUE(BarOn(s, FirstItemRow));
    EXPECT_EQ(s.Char(MenuX1, 16), 0xB0);     // the background around the box
    EXPECT_EQ(s.Attr(MenuX2 + 1, 7), 0x08);  // the shadow over the background
    // The shadow changes only the attribute; the background's character stays.
    EXPECT_EQ(s.Char(MenuX2 + 1, 7), 0xB0);
  });
  term.Key(KeyEsc);
  RunMainMenu();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(Screen, before);
}

TEST(MainMenu, TitleLineAndBackground) {
  ResetUserInterface();
  StartScreen();
  const std::string title = TitleFragment(1) + " v" + TitleFragment(2) + std::string(26, ' ') +
                            TitleFragment(3) + " " + TitleFragment(4) + " " + TitleFragment(5);
  ASSERT_LE(title.size(), 78u);  // stays on row 2 inside the frame
  // The title starts in column 3, so it ends in column 2 + size: 60 characters would fill columns
  // 3 to 62. The attribute checks below use the same sum to find its last cell and the first one
  // after it.
  EXPECT_EQ(RowText(Screen, 2, 3, 2 + static_cast<int>(title.size())), title);
  EXPECT_EQ(Screen.Char(2, 2), ' ');
  EXPECT_EQ(Trim(RowText(Screen, 2, 3 + static_cast<int>(title.size()), 79)), "");
  EXPECT_EQ(Screen.Attr(3, 2), ColourScheme.DialogText);
  EXPECT_EQ(Screen.Attr(2 + static_cast<int>(title.size()), 2), ColourScheme.DialogText);
  EXPECT_EQ(Screen.Attr(3 + static_cast<int>(title.size()), 2), ColourScheme.TitleFrame);
  EXPECT_EQ(RowText(Screen, 1, 1, 2), "┌─");
  EXPECT_EQ(RowText(Screen, 3, 79, 80), "─┘");
  EXPECT_EQ(Screen.Attr(80, 3), ColourScheme.TitleFrame);
  // Samples both edges of each row below the title box: the character in column 1 and the
  // attribute in column 80.
  for (int row = 4; row <= 25; ++row) {
    EXPECT_EQ(RowText(Screen, row, 1, 1), "░") << row;
    EXPECT_EQ(Screen.Attr(80, row), 0x07) << row;
  }
}

TEST(MainMenu, EscOnAnyItemLeaves) {
  // 0 to 5 steps down reach all six items, the separator included (4 steps).
  for (int downs = 0; downs < 6; ++downs) {
    ResetUserInterface();
    StartScreen();
    ScriptedTerminal term;
    for (int i = 0; i < downs; ++i) term.Key(KeyDown);
    term.Key(KeyEsc);
    RunMainMenu();
    EXPECT_TRUE(term.ScriptDone()) << downs;
  }
}

TEST(MainMenu, EnterOnTheSeparatorShowsTheMenuAgain) {
  ResetUserInterface();
  StartScreen();
  ScriptedTerminal term;
  // Four steps from item 1 reach item 5, the separator: the bar can rest there although it is no
  // command.
  term.Keys({KeyDown, KeyDown, KeyDown, KeyDown}).Check([](const ScreenBuffer& s) {
    EXPECT_TRUE(BarOn(s, SeparatorRow));
  });
  // Enter there neither leaves nor beeps; the bar stays on the separator instead of going back to
  // the first item.
  term.Key(KeyEnter).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(MenuX1, 6), 0xC9);
    EXPECT_TRUE(BarOn(s, SeparatorRow));
    EXPECT_FALSE(BarOn(s, FirstItemRow));
  });
  term.Key(KeyDown).Key(KeyEnter);  // EXIT
  RunMainMenu();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(term.ErrorBeeps(), 0);
}

TEST(MainMenu, ExitLeaves) {
  struct Case {
    std::vector<std::uint16_t> keys;
    int beeps;
  } cases[] = {
      {{KeyEnd, KeyEnter}, 0},
      {{'e', 'x', KeyEnter}, 0},  // type-ahead finds the centred EXIT
      {{KeyUp, KeyEnd, KeyEnter}, 1},
  };
  // The single beep of the last case comes from Up on the first item: the bar does not wrap round
  // to EXIT. End and Enter alone, in the first case, make none.
  for (const Case& c : cases) {
    ResetUserInterface();
    StartScreen();
    ScriptedTerminal term;
    for (auto k : c.keys) term.Key(k);
    RunMainMenu();
    EXPECT_TRUE(term.ScriptDone()) << c.keys.size();
    EXPECT_EQ(term.ErrorBeeps(), c.beeps);
  }
}

// A working area runs inside one pass of the loop and comes back to the menu,
// which opens again on the item last chosen.
TEST(MainMenu, WorkingAreasReturnToTheMenuOnTheirItem) {
  ASSERT_NE(std::getenv("FESTRA_SAMPLES"), nullptr);
  const struct {
    int item;
    const char* title;
  } areas[] = {{1, "Configure FESTRA.INI"},
               {2, "Edit Target File Data"},
               {3, "Holiday Database"},
               {4, "Festra! Printer Set-Up"}};
  for (const auto& area : areas) {
    // A new directory for each area, so files written by one cannot change what the next one
    // shows.
    InTempDir dir(true);
    ResetUserInterface();
    StartScreen();
    ScriptedTerminal term;
    // The bar starts on item 1, so item 3 takes two steps.
    for (int i = 1; i < area.item; ++i) term.Key(KeyDown);
    term.Key(KeyEnter).Check([&](const ScreenBuffer& s) {
      EXPECT_NE(FindText(s, area.title).first, 0) << area.item;
      // A column of 0 from FindText means not found: the menu's text must be gone while the area
      // is open.
      EXPECT_EQ(FindText(s, "Swap Database Options").first, 0) << area.item;
    });
    term.Key(KeyEsc).Check([&](const ScreenBuffer& s) {
      // Looks at all six rows, so a second bar left behind fails as well as a missing one.
      for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(BarOn(s, FirstItemRow + i - 1), i == area.item) << area.item << " " << i;
    });
    term.Key(KeyEsc);
    RunMainMenu();
    EXPECT_TRUE(term.ScriptDone()) << area.item;
  }
}

TEST(MainMenu, WithoutMemoryForTheItems) {
  ResetUserInterface();
  StartScreen();
  const ScreenBuffer before = Screen;
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "Unable to get enough memory for main memu!").first, 0);
    EXPECT_EQ(FindText(s, "EXIT").first, 0);
  });
  term.Key(KeyEnter);
  // Set last, after the script is queued, so that the failure meets RunMainMenu and not the test's
  // own preparations.
  FailAllocationAfter(0);
  RunMainMenu();
  // One Enter is the whole script: after the message RunMainMenu must return without trying again
  // or waiting for another key.
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(term.MessageBeeps(), 1);
  EXPECT_EQ(Screen, before);
}

TEST(ExitReminder, SolidBandOnRowsOneToTen) {
  ResetUserInterface(true);
  StartScreen();
  ShowExitReminder();
  EXPECT_EQ(ColourScheme.ReminderText, 0x3C);
  // Covers all 2,000 cells: 800 in the band, where the title box was painted over too, and 1,200
  // below it.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(Screen.Attr(col, row), row <= 10 ? 0x3C : 0x07) << col << "," << row;
    }
  }
  EXPECT_EQ(Trim(RowText(Screen, 1)), "");
  EXPECT_EQ(RowText(Screen, 2),
            PadRight("    REMEMBER. . .  If you added new holidays, make sure you:", 80));
  EXPECT_EQ(Trim(RowText(Screen, 3)), "");
  EXPECT_EQ(TrimRight(RowText(Screen, 9)),
            "            form.  SYNTAX:  PKZIP -a HOLISCRN.ZIP YOURSCREEN.BBS");
  EXPECT_EQ(Trim(RowText(Screen, 10)), "");
  EXPECT_EQ(Trim(RowText(Screen, 11)), "");
  EXPECT_EQ(Cursor.Col, 1);
  // The cursor is left on the first row under the band.
  EXPECT_EQ(Cursor.Row, 11);
}

// The parameter tells whether the scripted terminal has colour.
class RunFestraTest : public ::testing::TestWithParam<bool> {};

TEST_P(RunFestraTest, SchemeAtStartUpAndTheWayOut) {
  const bool colour = GetParam();
  InTempDir dir;
  ResetUserInterface();  // the scheme starts monochrome, whatever the terminal
  ScriptedTerminal term(colour);
  // Refers to the scheme itself, so the memcmp below compares all its bytes, not just the entries
  // seen on the screen.
  const ColourSchemeEntries& expected = colour ? ColourValuesScheme : MonochromeScheme;
  term.Check([&](const ScreenBuffer& s) {
    EXPECT_EQ(s.Attr(1, 1), expected.TitleFrame);
    EXPECT_EQ(s.Attr(3, 2), expected.DialogText);
    EXPECT_EQ(s.Attr(1, 25), 0x07);  // the background's attribute is fixed
    EXPECT_EQ(s.Attr(ItemCol, FirstItemRow), expected.MenuBar);
    EXPECT_EQ(s.Attr(ItemCol, FirstItemRow + 1), expected.MenuItem);
    EXPECT_EQ(s.Attr(MenuX1, 6), expected.MenuFrame);
    EXPECT_EQ(s.Attr(MenuX1 + 1, 7), expected.MenuTitle);
    // The configuration is loaded before the menu: a missing file is created.
    EXPECT_EQ(std::filesystem::file_size("FESTRA.INI"), 300u);
  });
  term.Keys({KeyDown, KeyDown, KeyEsc});
  DateRecord today;
  // A year set only here: finding it in Today proves that RunFestra passed its argument on.
  today.Year = 2031;
  EXPECT_EQ(RunFestra(today), 0);
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(ColourDisplay, colour);
  EXPECT_EQ(Today.Year, 2031);
  EXPECT_EQ(std::memcmp(&ColourScheme, &expected, sizeof ColourScheme), 0);
  EXPECT_EQ(ColourScheme.WindowColour5, 0x0F);
  // The exit reminder is what the run leaves on the screen.
  EXPECT_NE(FindText(Screen, "REMEMBER. . .").first, 0);
  EXPECT_EQ(Screen.Attr(80, 10), expected.ReminderText);
  EXPECT_EQ(Screen.Attr(80, 11), 0x07);
}

INSTANTIATE_TEST_SUITE_P(MonochromeAndColour, RunFestraTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Colour" : "Monochrome"; });

}  // namespace
}  // namespace festra
