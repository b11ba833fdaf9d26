// The real festra in a pseudo-terminal: start-up, the main menu, the exit
// reminder, the terminal given back (also on signals), the small-window
// notice, the monochrome screen and the command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

// Where the main menu's box lands on the 80 x 25 screen: six items of at most
// 27 characters centred on column 40, top frame on row 6.
constexpr int ItemCol = 26;
constexpr int ItemLastCol = 52;
constexpr int FirstItemRow = 9;

// Palette indexes of the colour scheme's menu colours (PC colours in ANSI order).
constexpr int BrightGreen = 10;  // MenuItem 0x1A: bright green on blue
constexpr int Blue = 4;
constexpr int Yellow = 11;  // MenuBar 0x5E: yellow on magenta
constexpr int Magenta = 5;
constexpr int BrightRed = 9;  // ReminderText 0x3C: bright red on cyan
constexpr int Cyan = 6;

const char* const Items[] = {"Configure Festra!",
                             "Swap Database Options",
                             "Holiday Database Options",
                             "Set Default Printer",
                             "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500",
                             "EXIT"};

bool MenuShown(const PtySession& s) {
  // The last item is drawn after the title and the others, then the bar.
  return s.ContainsText("Festra! Database Management") && s.ContainsText("EXIT") &&
         s.CellAt(ItemCol, FirstItemRow).bg == Magenta;
}

// True when the bar covers the item row `row` and no other.
bool BarOn(const PtySession& s, int row) {
  for (int r = FirstItemRow; r < FirstItemRow + 6; ++r) {
    for (int col : {ItemCol, 40, ItemLastCol}) {
      const Cell c = s.CellAt(col, r);
      if ((r == row) != (c.fg == Yellow && c.bg == Magenta)) return false;
    }
  }
  return true;
}

class MainMenuE2e : public ::testing::Test {
 protected:
  PtyOptions Festra(int cols = 80, int rows = 25) const {
    PtyOptions options;
    options.cols = cols;
    options.rows = rows;
    options.workdir = dir_;
    options.env = {{"FESTRA_TODAY", "2024-03-15"}};
    return options;
  }

  testing::ScratchDir scratch_;
  std::string dir_ = scratch_.Path().string();
};

#define ASSERT_MENU(s)                                                                \
  ASSERT_TRUE((s).WaitFor(MenuShown, Millis{10000})) << "no main menu; the screen:\n" \
                                                     << (s).ScreenText()

// The terminal as the shell had it: main screen, cursor shown, no mouse or
// modified-key reporting, cooked line discipline.
void ExpectTerminalGivenBack(const PtySession& s) {
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.MouseReporting());
  EXPECT_NE(s.DecMode(1006), true);
  EXPECT_EQ(s.ModifyOtherKeys(), 0);
  EXPECT_TRUE(s.CookedMode());
}

TEST_F(MainMenuE2e, MenuAppearsAndDownMovesTheBar) {
  PtySession s(Festra());
  ASSERT_MENU(s);
  EXPECT_TRUE(s.AltScreen());
  EXPECT_TRUE(s.MouseReporting());
  // The background of 0xB0 cells, the title line's frame, the items in order.
  EXPECT_EQ(s.CellAt(1, 25).glyph, "\u2591");
  EXPECT_EQ(s.CellAt(1, 1).glyph, "\u250c");
  // The title line and its frame show the same texts, so each row is looked at.
  EXPECT_NE(s.RowText(7).find("Festra! Database Management"), std::string::npos);
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(s.RowText(FirstItemRow + i).find(Items[i]), std::string::npos) << Items[i] << "\n"
                                                                             << s.ScreenText();
  EXPECT_TRUE(BarOn(s, FirstItemRow)) << "the bar starts on the first item";
  const Cell item = s.CellAt(ItemCol, FirstItemRow + 1);
  EXPECT_EQ(item.fg, BrightGreen);
  EXPECT_EQ(item.bg, Blue);

  s.Send(keys::Down);
  EXPECT_TRUE(s.WaitFor([](const PtySession& x) { return BarOn(x, FirstItemRow + 1); }));
  s.Send(keys::Down);
  s.Send(keys::Down);
  s.Send(keys::Up);
  EXPECT_TRUE(s.WaitFor([](const PtySession& x) { return BarOn(x, FirstItemRow + 2); }))
      << s.ScreenText();
  s.Send(keys::Esc);
  EXPECT_EQ(s.WaitExit().code, 0);
}

TEST_F(MainMenuE2e, FirstClickSelectsAndSecondClickChooses) {
  PtySession s(Festra());
  ASSERT_MENU(s);
  const int exitRow = FirstItemRow + 5;
  s.Send(Click(ItemCol + 3, exitRow));
  ASSERT_TRUE(s.WaitFor([&](const PtySession& x) { return BarOn(x, exitRow); })) << s.ScreenText();
  s.Pump(Millis{100});
  EXPECT_TRUE(s.Running()) << "one click only moves the bar";

  s.Send(Click(ItemLastCol, exitRow));
  const ExitStatus status = s.WaitExit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(s.ContainsText("REMEMBER. . ."));
}

TEST_F(MainMenuE2e, EscLeavesTheReminderAndGivesTheTerminalBack) {
  PtySession s(Festra());
  ASSERT_MENU(s);
  s.Send(keys::Down);
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return BarOn(x, FirstItemRow + 1); }));
  s.Send(keys::Esc);  // on any item
  const ExitStatus status = s.WaitExit();
  ASSERT_TRUE(status.exited) << "signal " << status.signal;
  EXPECT_EQ(status.code, 0);

  ExpectTerminalGivenBack(s);

  // The reminder stays on the main screen: a band of 80 columns, its lines in
  // order, and the cursor at the start of the line below it.
  const auto first = s.FindText("    REMEMBER. . .  If you added new holidays, make sure you:");
  ASSERT_TRUE(first) << s.ScreenText();
  EXPECT_EQ(first->first, 1);
  const int top = first->second;
  const auto rowOf = [&](const char* text) {
    const auto at = s.FindText(text);
    return at ? at->second : -1;
  };
  EXPECT_EQ(rowOf("          - Put these new screens in the source path"), top + 2);
  EXPECT_EQ(rowOf("      OR"), top + 4);
  EXPECT_EQ(rowOf("            form.  SYNTAX:  PKZIP -a HOLISCRN.ZIP YOURSCREEN.BBS"), top + 7);
  for (int row : {top - 1, top, top + 1, top + 8}) {
    if (row < 1) continue;  // the blank row above may have scrolled away
    for (int col : {1, 5, 80}) {
      const Cell c = s.CellAt(col, row);
      EXPECT_EQ(c.bg, Cyan) << "col " << col << " row " << row;
    }
  }
  EXPECT_EQ(s.CellAt(5, top).fg, BrightRed);
  EXPECT_EQ(s.CursorCol(), 1);
  EXPECT_GT(s.CursorRow(), top + 8);
  EXPECT_FALSE(s.ContainsText("Festra! Database Management")) << "no menu left behind";
}

TEST_F(MainMenuE2e, SmallWindowAsksForMoreRoomUntilItGrows) {
  PtySession s(Festra(80, 24));
  ASSERT_TRUE(s.WaitForText("80 x 25")) << "no notice asking for 80 x 25; the screen:\n"
                                        << s.ScreenText();
  s.WaitQuiet(Millis{200});
  EXPECT_FALSE(s.ContainsText("Festra! Database Management"));
  EXPECT_TRUE(s.ContainsText("Ctrl+C leaves festra, saving nothing.")) << s.ScreenText();
  EXPECT_TRUE(s.Running());

  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitFor(MenuShown)) << s.ScreenText();
  EXPECT_TRUE(BarOn(s, FirstItemRow));
  EXPECT_FALSE(s.ContainsText("80 x 25")) << "the notice is gone";

  // Too narrow while the menu runs: the notice again; then a larger window
  // shows the same screen, bar and all, at its top left.
  s.Press("Down");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return BarOn(x, FirstItemRow + 1); }));
  s.Resize(79, 25);
  ASSERT_TRUE(s.WaitForText("80 x 25")) << s.ScreenText();
  EXPECT_FALSE(s.ContainsText("Festra! Database Management"));
  s.Resize(100, 30);
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
    return x.ContainsText("Festra! Database Management") && BarOn(x, FirstItemRow + 1);
  })) << s.ScreenText();
  EXPECT_FALSE(s.ContainsText("80 x 25"));
  EXPECT_EQ(s.CellAt(80, 25).glyph, "\u2591");
  EXPECT_EQ(s.CellAt(81, 25).glyph, " ");
  EXPECT_EQ(s.CellAt(1, 26).glyph, " ");
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);
}

// The way out that the notice tells works while it shows.
TEST_F(MainMenuE2e, CtrlCLeavesWhileTheWindowIsTooSmall) {
  PtySession s(Festra(60, 20));
  ASSERT_TRUE(s.WaitForText("Ctrl+C leaves festra")) << s.ScreenText();
  s.Press("Ctrl+C");
  const ExitStatus end = s.WaitExit();
  EXPECT_TRUE(end.exited && end.code == 130) << end.code << " " << end.signal;
  EXPECT_TRUE(s.CookedMode());
}

TEST_F(MainMenuE2e, SignalsEndItWithTheTerminalGivenBack) {
  struct Case {
    const char* how;
    int signal;  // sent to the program; 0: Ctrl+C typed
    int code;
  };
  for (const Case c :
       {Case{"Ctrl+C", 0, 130}, Case{"SIGTERM", SIGTERM, 143}, Case{"SIGHUP", SIGHUP, 129}}) {
    SCOPED_TRACE(c.how);
    PtySession s(Festra());
    ASSERT_MENU(s);
    if (c.signal == 0) {
      s.Press("Ctrl+C");
    } else {
      kill(s.Pid(), c.signal);
    }
    const ExitStatus status = s.WaitExit();
    ASSERT_TRUE(status.exited) << "signal " << status.signal;
    EXPECT_EQ(status.code, c.code);
    ExpectTerminalGivenBack(s);
    EXPECT_FALSE(s.ContainsText("REMEMBER")) << "the reminder is for a normal end";
  }
}

TEST_F(MainMenuE2e, WithoutColourTheBarIsReverseVideo) {
  PtyOptions options = Festra();
  options.env["NO_COLOR"] = "1";
  PtySession s(options);
  const auto barOn = [](const PtySession& x, int row) {
    for (int r = FirstItemRow; r < FirstItemRow + 6; ++r)
      if (x.CellAt(ItemCol, r).reverse != (r == row)) return false;
    return x.ContainsText("EXIT");
  };
  ASSERT_TRUE(s.WaitFor([&](const PtySession& x) { return barOn(x, FirstItemRow); }))
      << s.ScreenText();
  s.WaitQuiet(Millis{100});
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell c = s.CellAt(col, row);
      ASSERT_TRUE(c.fg == -1 && c.bg == -1) << "a colour at " << col << "," << row;
    }
  }
  s.Press("Down");
  EXPECT_TRUE(s.WaitFor([&](const PtySession& x) { return barOn(x, FirstItemRow + 1); }));
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);
}

// The command line is handled before the screen is taken: nothing but the
// text goes to the terminal. The shell keeps only the stream under test.
TEST_F(MainMenuE2e, CommandLineAndDateSettingAreSettledBeforeTheScreen) {
  struct Case {
    std::string args;
    std::string redirect;  // which stream is dropped
    std::optional<std::string> today;
    int code;
    std::string pattern;  // what the kept stream shows
  };
  const Case cases[] = {
      {"--help", "2>/dev/null", std::nullopt, 0, "usage: festra"},
      {"--version", "2>/dev/null", std::nullopt, 0, "^festra [0-9]+\\.[0-9]+"},
      {"--bogus", ">/dev/null", std::nullopt, 2, "usage: festra"},
      {"-V", "2>/dev/null", std::nullopt, 0, "^Copyright [\\s\\S]*MIT"},
      {"--help --version", "2>/dev/null", std::nullopt, 0, "usage: festra"},
      {"--help extra", ">/dev/null", std::nullopt, 2, "'extra'[\\s\\S]*usage: festra"},
      {"", ">/dev/null", "2024-02-30", 2, "FESTRA_TODAY"},
      {"", ">/dev/null", "15.03.2024", 2, "FESTRA_TODAY"},
  };
  const char* binary = std::getenv("FESTRA_BINARY");
  ASSERT_NE(binary, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " FESTRA_TODAY=" + c.today.value_or("(unset)"));
    PtyOptions options = Festra();
    options.argv = {"/bin/sh", "-c", "exec \"$0\" " + c.args + " " + c.redirect, binary};
    options.env["FESTRA_TODAY"] = c.today;
    PtySession s(options);
    const ExitStatus status = s.WaitExit(Millis{10000});
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.code, c.code);
    EXPECT_TRUE(std::regex_search(s.Output(), std::regex(c.pattern, std::regex::multiline)))
        << s.Output();
    EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << "the screen was touched";
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/FESTRA.INI"));
  }
}

}  // namespace
}  // namespace festra::e2e
