// The pty harness itself, driven by small shell programs whose output is known.
#include "tests/support/pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace festra::e2e {
namespace {

PtyOptions Shell(const std::string& script, int cols = 80, int rows = 25) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", script};
  options.cols = cols;
  options.rows = rows;
  return options;
}

TEST(PtySession, ReadsTextAndPaletteColoursOfCells) {
  PtySession s(
      Shell("printf '\\033[2J\\033[3;5H\\033[31;44mAB\\033[0m\\033[1;5;7mC\\033[0m"
            "\\033[93;100mD\\033[0m\\342\\226\\221x'; sleep 5"));
  ASSERT_TRUE(s.WaitForText("ABCD")) << s.ScreenText();
  EXPECT_EQ(s.FindText("ABCD"), std::make_pair(5, 3));
  // A glyph of three bytes is one column: the x after it is found at column 10.
  EXPECT_EQ(s.FindText("x"), std::make_pair(10, 3));
  EXPECT_EQ(s.CellAt(9, 3).glyph, "\u2591");
  EXPECT_EQ(s.RowText(3).substr(0, 8), "    ABCD");

  const Cell a = s.CellAt(5, 3);
  EXPECT_EQ(a.fg, 1);
  EXPECT_EQ(a.bg, 4);
  EXPECT_FALSE(a.bold || a.blink || a.reverse);
  const Cell c = s.CellAt(7, 3);
  EXPECT_TRUE(c.bold && c.blink && c.reverse);
  EXPECT_EQ(c.fg, -1);
  EXPECT_EQ(c.bg, -1);
  const Cell d = s.CellAt(8, 3);  // bright colours are palette entries 8 to 15
  EXPECT_EQ(d.fg, 11);
  EXPECT_EQ(d.bg, 8);
}

TEST(PtySession, ReadsALatin1TerminalAndTheDecGraphicsSet) {
  struct Case {
    bool latin1;
    const char* bytes;  // printf's escapes
    const char* shown;  // the row, as UTF-8
  } cases[] = {
      {true, "\\351t\\351 \\033(0lqkxj\\033(Bq", "\u00e9t\u00e9 \u250c\u2500\u2510\u2502\u2518q"},
      {false, "\\303\\251 \\033(0lq\\033(Bq", "\u00e9 \u250c\u2500q"},
  };
  for (const Case& c : cases) {
    PtyOptions options = Shell(std::string("printf '\\033[2J\\033[H") + c.bytes + "'; sleep 5");
    options.latin1 = c.latin1;
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText(c.shown)) << c.bytes << "\n" << s.ScreenText();
    EXPECT_EQ(s.FindText(c.shown), std::make_pair(1, 1));
  }
}

TEST(PtySession, FollowsTerminalModesAndKeepsTheMainScreen) {
  PtySession s(
      Shell("printf 'before\\r\\n'; printf '\\033[?1049h\\033[?25l\\033[?1000h\\033[?1006h"
            "\\033[>4;1m\\033[6 qin alt'; read x;"
            "printf '\\033[?1006l\\033[?1000l\\033[>4;0m\\033[?25h\\033[?1049lafter\\r\\n'"));
  ASSERT_TRUE(s.WaitForText("in alt"));
  EXPECT_TRUE(s.AltScreen());
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_TRUE(s.MouseReporting());
  EXPECT_EQ(s.DecMode(1006), true);
  EXPECT_EQ(s.ModifyOtherKeys(), 1);
  EXPECT_EQ(s.CursorShape(), 3);  // a steady bar
  EXPECT_FALSE(s.ContainsText("before"));

  s.Send(keys::Enter);
  const ExitStatus status = s.WaitExit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.MouseReporting());
  EXPECT_EQ(s.DecMode(1006), false);
  EXPECT_EQ(s.ModifyOtherKeys(), 0);
  // The main screen came back as it was, and the last text followed it.
  EXPECT_EQ(s.FindText("before"), std::make_pair(1, 1));
  EXPECT_EQ(s.FindText("after"), std::make_pair(1, 2));
}

TEST(PtySession, AnswersQueriesBackIntoThePty) {
  // A cursor position report, as a program asking the terminal would read it.
  PtySession s(
      Shell("stty -icanon -echo min 1; printf '\\033[4;7H\\033[6n';"
            "r=$(dd bs=1 count=6 2>/dev/null | tr -d '\\033'); printf '\\r\\ngot %s.' \"$r\"; "
            "stty sane"));
  EXPECT_TRUE(s.WaitForText("got [4;7R.")) << s.ScreenText();
  EXPECT_EQ(s.WaitExit().code, 0);
}

TEST(PtySession, SendsInputAndCountsOutput) {
  PtySession s(Shell("read x; printf '[%s]' \"$x\"; sleep 5"));
  const std::uint64_t mark = s.BytesReceived();
  s.Send("abc");
  s.Send(keys::Enter);
  ASSERT_TRUE(s.WaitForText("[abc]")) << s.ScreenText();
  ASSERT_TRUE(s.WaitQuiet(Millis{100}));
  // The line discipline echoes "abc" and CR LF, then the program writes 5 bytes.
  EXPECT_EQ(s.BytesSince(mark), 5u + 5u);
  EXPECT_EQ(s.Output(), "abc\r\n[abc]");
  EXPECT_EQ(s.CursorCol(), 6);
  EXPECT_EQ(s.CursorRow(), 2);
}

TEST(PtySession, ResizeSignalsTheProgram) {
  PtySession s(Shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.02; done", 80, 24));
  ASSERT_TRUE(s.WaitForText("ready"));
  s.Resize(90, 30);
  EXPECT_TRUE(s.WaitForText("30 90")) << s.ScreenText();
  EXPECT_EQ(s.Rows(), 30);
  EXPECT_EQ(s.RowText(30).size(), 90u);
}

TEST(PtySession, ReportsHowTheProgramEnded) {
  {
    PtySession s(Shell("exit 3"));
    const ExitStatus status = s.WaitExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 3);
    EXPECT_GT(s.MaxRssKb(), 0);
  }
  {
    PtySession s(Shell("kill -TERM $$"));
    const ExitStatus status = s.WaitExit();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.signal, SIGTERM);
  }
  {
    PtySession s(Shell("sleep 20"));
    const ExitStatus status = s.WaitExit(Millis{100});
    EXPECT_TRUE(status.timedOut);
    EXPECT_EQ(status.signal, SIGKILL);
  }
  {
    PtyOptions options = Shell("sleep 20");
    options.limit = Millis{200};
    PtySession s(options);
    const ExitStatus status = s.WaitExit(Millis{10000});  // the watchdog ends it first
    EXPECT_FALSE(status.timedOut);
    EXPECT_EQ(status.signal, SIGKILL);
  }
  {
    PtySession s(Shell("sleep 20"));
    EXPECT_FALSE(s.WaitForText("never", Millis{100}));
    EXPECT_TRUE(s.Running());
  }  // the session ends it when it goes
}

TEST(PtySession, MeasuresTheProgramsOwnPeakMemory) {
  // A shell holding 40 MB, and a small one: the figure is the program's, not
  // that of the test that forked it.
  PtySession big(Shell("x=$(head -c 40000000 /dev/zero | tr '\\0' a); echo held; sleep 0.2"));
  ASSERT_TRUE(big.WaitForText("held", Millis{20000}));
  big.WaitExit();
  EXPECT_GT(big.PeakRssKb(), 39000);
  PtySession small(Shell("echo hi; sleep 0.2"));
  ASSERT_TRUE(small.WaitForText("hi"));
  small.WaitExit();
  EXPECT_GT(small.PeakRssKb(), 0);
  EXPECT_LT(small.PeakRssKb(), 8000);
}

TEST(PtySession, SeesTheLineDisciplineAfterTheEnd) {
  {
    PtySession s(Shell("stty raw -echo"));
    s.WaitExit();
    EXPECT_FALSE(s.CookedMode());
  }
  {
    PtySession s(Shell("stty raw -echo; stty sane"));
    s.WaitExit();
    EXPECT_TRUE(s.CookedMode());
  }
}

TEST(PtySession, KeepsLinesThatScrollOffTheMainScreen) {
  PtySession s(Shell("i=1; while [ $i -le 30 ]; do echo line$i; i=$((i+1)); done"));
  s.WaitExit();
  ASSERT_GE(s.Scrollback().size(), 5u);
  EXPECT_EQ(s.Scrollback().front(), "line1");
  EXPECT_TRUE(s.ContainsText("line30"));
}

TEST(PtySession, SetsTheEnvironmentAndWorkingDirectory) {
  PtyOptions options = Shell("printf '%s|%s|%s|%s' \"$TERM\" \"$FOO\" \"${HOME-unset}\" \"$PWD\"");
  options.env = {{"FOO", "bar"}, {"HOME", std::nullopt}};
  options.workdir = "/tmp";
  PtySession s(options);
  s.WaitExit();
  EXPECT_TRUE(s.ContainsText("xterm-256color|bar|unset|/tmp")) << s.ScreenText();
}

TEST(PtySession, CursorKeysFollowTheApplicationCursorMode) {
  PtySession s(
      Shell("stty -echo -icanon min 1; printf '\\033[?1hready\\r\\n';"
            "dd bs=1 count=4 2>/dev/null | od -An -c; stty sane"));
  ASSERT_TRUE(s.WaitForText("ready"));
  s.Press("Down").Press("F1");
  EXPECT_TRUE(s.WaitForText("033   O   B 033")) << s.ScreenText();
}

TEST(PtySession, KeyNamesAndMouseReports) {
  EXPECT_EQ(Key("Down"), "\x1b[B");
  EXPECT_EQ(Key("F1"), "\x1bOP");
  EXPECT_EQ(Key("Ctrl+J"), "\n");
  EXPECT_THROW(Key("Hyper"), std::invalid_argument);
  EXPECT_EQ(Click(12, 7), "\x1b[<0;12;7M\x1b[<0;12;7m");
  EXPECT_EQ(MousePress(1, 2, 2), "\x1b[<2;1;2M");
}

}  // namespace
}  // namespace festra::e2e
