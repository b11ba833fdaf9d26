// The real festra on the terminals and locales it meets: what it sends in
// each character set, read back through the emulator; terminals it must
// refuse; every signal that can end it; the cursor style it leaves; and the
// keys and clicks that must not trip it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/config_file.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

class TerminalE2e : public ::testing::Test {
 protected:
  void SetUp() override { testing::CopySamples(dir_); }

  PtyOptions Festra() const {
    PtyOptions options;
    options.workdir = dir_;
    options.env = {{"FESTRA_TODAY", "2024-03-15"}};
    return options;
  }

  // A shell in the pty that runs festra between two looks at the line
  // discipline (stty -g into files), then tells its exit status.
  PtyOptions ShellAroundFestra(const std::string& before = "") const {
    PtyOptions options = Festra();
    const char* binary = std::getenv("FESTRA_BINARY");
    options.argv = {"/bin/sh", "-c",
                    "ulimit -c 0; " + before + "stty -g > stty.before; " +
                        Quoted(binary != nullptr ? binary : "festra") +
                        "; echo \"rc=$?\" > rc; stty -g > stty.after; echo shell-done; "
                        "exec sleep 30"};
    return options;
  }

  std::string FileText(const char* name) const {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing::ScratchDir scratch_;
  std::string dir_ = scratch_.Path().string();
};

bool MenuShown(const PtySession& s) {
  return s.ContainsText("Festra! Database Management") && s.ContainsText("EXIT");
}

#define ASSERT_SHOWS(s, text)                                                       \
  ASSERT_TRUE((s).WaitForText(text, Millis{10000})) << "no '" << (text) << "' on\n" \
                                                    << (s).ScreenText()

// --- character sets ---

enum class Set { Utf8, Ascii, Latin1 };

// The first byte of `bytes` that a terminal of `set` cannot show, or npos.
std::size_t FirstUnshowable(const std::string& bytes, Set set) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (set == Set::Ascii && b >= 0x80) return i;
    if (set == Set::Latin1 && b >= 0x80 && b < 0xA0) return i;  // C1 controls
    if (set == Set::Utf8 && b >= 0x80) {
      const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
      if (len == 0 || i + len > bytes.size()) return i;
      for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return i;
      i += len - 1;
    }
  }
  return std::string::npos;
}

struct LocaleCase {
  const char* name;
  std::map<std::string, std::optional<std::string>> env;
  Set set;
  bool latin1Terminal;
  const char* background;  // the glyph of the background's light shade
  const char* sysop;       // the sysop name as the configuration editor shows it
};

class LocaleE2e : public TerminalE2e, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  static void SetUpTestSuite() {
    // en_US in ISO-8859-1, made from the C library's locale sources.
    locales_ = new testing::ScratchDir;
    const std::string out = (locales_->Path() / "en_US.ISO-8859-1").string();
    ASSERT_EQ(std::system(("localedef -i en_US -f ISO-8859-1 " + out + " 2>&1").c_str()), 0)
        << "localedef (Debian package locales) could not make en_US.ISO-8859-1";
  }
  static void TearDownTestSuite() {
    delete locales_;
    locales_ = nullptr;
  }
  static testing::ScratchDir* locales_;
};

testing::ScratchDir* LocaleE2e::locales_ = nullptr;

TEST_P(LocaleE2e, EveryByteOfEveryMainScreenIsOneTheCharsetShows) {
  const LocaleCase& c = GetParam();
  ConfigRecord config;
  config.SysopName = "Ren\x82 Andr\x82";  // René André in code page 437
  const ConfigBytes bytes = EncodeConfigRecord(config);
  testing::WriteBytes(dir_ + "/FESTRA.INI", {bytes.begin(), bytes.end()});

  PtyOptions options = Festra();
  for (const auto& [name, value] : c.env) options.env[name] = value;
  options.env["LOCPATH"] = locales_->Path().string();
  options.latin1 = c.latin1Terminal;
  PtySession s(options);
  ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
  ASSERT_TRUE(s.WaitQuiet(Millis{150}));
  auto expectShowable = [&](std::size_t from, const char* what) {
    const std::string part = s.Output().substr(from);
    const std::size_t bad = FirstUnshowable(part, c.set);
    EXPECT_EQ(bad, std::string::npos)
        << what << ": byte " << std::hex << int(static_cast<unsigned char>(part[bad])) << " near "
        << ::testing::PrintToString(part.substr(bad > 20 ? bad - 20 : 0, 40));
  };
  expectShowable(0, "the first frame");
  // Read back: the frames (through the DEC special graphics set where not
  // UTF-8), the title, the background.
  EXPECT_EQ(s.CellAt(1, 1).glyph, "\u250c");
  EXPECT_EQ(s.CellAt(80, 1).glyph, "\u2510");
  EXPECT_EQ(s.CellAt(1, 25).glyph, c.background);
  EXPECT_TRUE(s.FindText("\u2554\u2550") || s.FindText("\u250c\u2500")) << s.ScreenText();

  struct Area {
    int downs;
    const char* shows;
  };
  for (const Area area : {Area{0, "Configure FESTRA.INI"}, Area{1, "Edit Target File Data"},
                          Area{2, "Global Extension Change"}, Area{3, "Accept Changes"}}) {
    SCOPED_TRACE(area.shows);
    const std::size_t mark = s.Output().size();
    for (int i = 0; i < area.downs; ++i) s.Press("Down");
    s.Press("Enter");
    ASSERT_SHOWS(s, area.shows);
    ASSERT_TRUE(s.WaitQuiet(Millis{150}));
    expectShowable(mark, area.shows);
    if (area.downs == 0) {
      EXPECT_TRUE(s.ContainsText(c.sysop)) << s.ScreenText();
    }
    s.Press("Esc");
    ASSERT_TRUE(s.WaitFor([&](const PtySession& x) {
      return !x.ContainsText(area.shows) && MenuShown(x);
    })) << s.ScreenText();
    for (int i = 0; i < area.downs; ++i) s.Press("Up");
  }
  const std::size_t mark = s.Output().size();
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);
  expectShowable(mark, "the exit reminder");
  EXPECT_TRUE(s.ContainsText("REMEMBER")) << s.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleE2e,
    ::testing::Values(
        LocaleCase{
            "Utf8", {{"LC_ALL", "C.UTF-8"}}, Set::Utf8, false, "\u2591", "Ren\u00e9 Andr\u00e9"},
        LocaleCase{"C", {{"LC_ALL", "C"}}, Set::Ascii, false, " ", "Rene Andre"},
        LocaleCase{"Posix", {{"LC_ALL", "POSIX"}}, Set::Ascii, false, " ", "Rene Andre"},
        LocaleCase{"Unset",
                   {{"LC_ALL", std::nullopt}, {"LANG", std::nullopt}, {"LC_CTYPE", std::nullopt}},
                   Set::Ascii,
                   false,
                   " ",
                   "Rene Andre"},
        LocaleCase{"Latin1",
                   {{"LC_ALL", "en_US.ISO-8859-1"}},
                   Set::Latin1,
                   true,
                   " ",
                   "Ren\u00e9 Andr\u00e9"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

TEST_F(TerminalE2e, AsciiSettingDrawsFramesWithoutDecGraphics) {
  PtyOptions options = Festra();
  options.env["LC_ALL"] = "C";
  options.env["FESTRA_CHARSET"] = "ASCII";
  PtySession s(options);
  ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
  ASSERT_TRUE(s.WaitQuiet(Millis{150}));
  EXPECT_EQ(s.Output().find("\033(0"), std::string::npos);
  EXPECT_EQ(FirstUnshowable(s.Output(), Set::Ascii), std::string::npos);
  EXPECT_EQ(s.CellAt(1, 1).glyph, "+");
  EXPECT_EQ(s.CellAt(2, 1).glyph, "-");
  EXPECT_EQ(s.CellAt(1, 2).glyph, "|");
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);
}

// --- terminals festra cannot use ---

TEST_F(TerminalE2e, TerminalThatCannotMoveItsCursorIsRefusedBeforeAnythingIsSent) {
  for (const std::optional<std::string>& term :
       {std::optional<std::string>("dumb"), std::optional<std::string>()}) {
    SCOPED_TRACE(term.value_or("(unset)"));
    PtyOptions options = Festra();
    options.env["TERM"] = term;
    PtySession s(options);
    const ExitStatus status = s.WaitExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << s.Output();
    EXPECT_NE(s.Output().find(term ? "cannot move its cursor" : "TERM is not set"),
              std::string::npos)
        << s.Output();
    EXPECT_TRUE(s.CookedMode());
  }
}

// --- signals ---

pid_t ChildOf(pid_t parent) {
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                   "/children");
  pid_t child = -1;
  in >> child;
  return child;
}

TEST_F(TerminalE2e, EverySignalThatEndsItGivesTheTerminalBackFirst) {
  struct Case {
    const char* name;
    int signal;
    bool ends;  // false: ignored, festra goes on
  };
  const Case cases[] = {
      {"SIGHUP", SIGHUP, true},   {"SIGINT", SIGINT, true},     {"SIGQUIT", SIGQUIT, true},
      {"SIGILL", SIGILL, true},   {"SIGTRAP", SIGTRAP, true},   {"SIGABRT", SIGABRT, true},
      {"SIGBUS", SIGBUS, true},   {"SIGFPE", SIGFPE, true},     {"SIGUSR1", SIGUSR1, true},
      {"SIGSEGV", SIGSEGV, true}, {"SIGUSR2", SIGUSR2, true},   {"SIGPIPE", SIGPIPE, false},
      {"SIGALRM", SIGALRM, true}, {"SIGTERM", SIGTERM, true},   {"SIGSTKFLT", SIGSTKFLT, true},
      {"SIGXCPU", SIGXCPU, true}, {"SIGXFSZ", SIGXFSZ, false},  {"SIGVTALRM", SIGVTALRM, true},
      {"SIGPROF", SIGPROF, true}, {"SIGPOLL", SIGPOLL, true},   {"SIGPWR", SIGPWR, true},
      {"SIGSYS", SIGSYS, true},   {"SIGRTMIN", SIGRTMIN, true}, {"SIGRTMAX", SIGRTMAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ + "/rc");
    PtyOptions options = ShellAroundFestra();
    // The sanitizers' own reports would stand in for the signals' default actions.
    options.env["ASAN_OPTIONS"] =
        "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    PtySession s(options);
    ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
    const pid_t festra = ChildOf(s.Pid());
    ASSERT_GT(festra, 0);
    ASSERT_EQ(kill(festra, c.signal), 0);
    if (!c.ends) {
      // Harmless: the menu still answers, and Esc ends it as ever.
      s.Press("Down");
      s.Pump(Millis{200});
      ASSERT_TRUE(MenuShown(s)) << s.ScreenText();
      s.Press("Esc");
    }
    ASSERT_SHOWS(s, "shell-done");
    EXPECT_EQ(FileText("rc"), "rc=" + std::to_string(c.ends ? 128 + c.signal : 0) + "\n");
    EXPECT_EQ(FileText("stty.after"), FileText("stty.before"));
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_FALSE(s.MouseReporting());
    EXPECT_EQ(s.ModifyOtherKeys(), 0);
  }
}

TEST_F(TerminalE2e, CrashSignalsIgnoredAtStartLeaveItRunningOnItsOwnTerminal) {
  // A shell that ignores them, as one does for a command run in the background.
  PtySession s(ShellAroundFestra("trap '' QUIT XCPU; "));
  ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
  const pid_t festra = ChildOf(s.Pid());
  ASSERT_GT(festra, 0);
  for (int sig : {SIGQUIT, SIGXCPU}) ASSERT_EQ(kill(festra, sig), 0);
  s.Pump(Millis{200});
  EXPECT_TRUE(s.AltScreen());
  EXPECT_FALSE(s.CookedMode());
  // The keys still reach the menu: Enter opens the first area.
  s.Press("Enter");
  ASSERT_SHOWS(s, "Configure FESTRA.INI");
  s.Press("Esc");
  ASSERT_TRUE(s.WaitFor(MenuShown)) << s.ScreenText();
  s.Press("Esc");
  ASSERT_SHOWS(s, "shell-done");
  EXPECT_EQ(FileText("rc"), "rc=0\n");
  EXPECT_EQ(FileText("stty.after"), FileText("stty.before"));
}

// --- the cursor style ---

TEST_F(TerminalE2e, CursorStyleAfterFestraIsTheOneBefore) {
  // A steady underline set by the shell; the line editor shows its own shapes.
  PtySession s(ShellAroundFestra("printf '\\033[4 q'; "));
  ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
  s.Press("Enter");
  ASSERT_SHOWS(s, "Configure FESTRA.INI");
  s.Press("Enter");
  ASSERT_SHOWS(s, "Enter Sysop Name");
  s.Press("Ins");
  s.Pump(Millis{100});
  s.Press("Esc").Press("Esc");
  ASSERT_SHOWS(s, "Exiting Without Saving. Are you sure?");
  s.Press("Up").Press("Enter");  // Yes
  ASSERT_TRUE(s.WaitFor(MenuShown)) << s.ScreenText();
  s.Press("Esc");
  ASSERT_SHOWS(s, "shell-done");
  const std::string& out = s.Output();
  EXPECT_NE(out.find("\033[1 q"), std::string::npos) << "the insert shape was shown";
  EXPECT_EQ(out.find("\033[0 q"), std::string::npos);
  EXPECT_EQ(out.rfind(" q"), out.rfind("\033[4 q") + 3) << "the shell's style is the last";
}

// --- keys and clicks ---

TEST_F(TerminalE2e, AltKeysAndForeignCharactersAreRefused) {
  PtySession s(Festra());
  ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
  // Alt+Enter, Alt+x, Alt+Down, and the Alt keys that begin like terminal
  // strings (Alt+Shift+P, Alt+Shift+X, Alt+], Alt+^) on the main menu: a
  // beep, the menu stays.
  for (const char* alt : {"\x1b\r", "\x1bx", "\x1b[1;3B", "\x1bP", "\x1bX", "\x1b]", "\x1b^"}) {
    const int bells = s.Bells();
    s.Send(alt);
    ASSERT_TRUE(s.WaitFor([bells](const PtySession& x) { return x.Bells() > bells; }))
        << ::testing::PrintToString(alt);
    EXPECT_TRUE(s.Running());
  }
  // The key right after Alt+_ is not swallowed.
  s.Send("\x1b_\r");
  ASSERT_SHOWS(s, "Configure FESTRA.INI");
  s.Press("Enter");
  ASSERT_SHOWS(s, "Enter Sysop Name");
  s.Send("AB");
  ASSERT_SHOWS(s, "AB ");
  // Alt+Backspace, the readline habit, and a euro sign: refused, the typing kept.
  for (const char* refused : {"\x1b\x7f", "\xe2\x82\xac", "\xf0\x9f\x98\x80"}) {
    const int bells = s.Bells();
    s.Send(refused);
    ASSERT_TRUE(s.WaitFor([bells](const PtySession& x) { return x.Bells() > bells; }))
        << ::testing::PrintToString(refused);
  }
  s.Send("C");
  ASSERT_SHOWS(s, "ABC");
  EXPECT_TRUE(s.ContainsText("Enter Sysop Name"));
  s.Press("Esc").Press("Esc");
  ASSERT_SHOWS(s, "Exiting Without Saving. Are you sure?");
  s.Press("Up").Press("Enter");  // Yes
  ASSERT_TRUE(s.WaitFor(MenuShown)) << s.ScreenText();
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);
}

TEST_F(TerminalE2e, PressThatClosesAMessageIsNoClickWhenReleased) {
  // Without Printer.Cde the printer set-up says so and goes back to the menu,
  // whose bar is on "Set Default Printer": a click there opens it again.
  fs::remove(dir_ + "/Printer.Cde");
  PtySession s(Festra());
  ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
  const auto item = s.FindText("Set Default Printer");
  ASSERT_TRUE(item);
  s.Press("Down").Press("Down").Press("Down").Press("Enter");
  ASSERT_SHOWS(s, "Unable to find Printer.Cde");
  // Any input closes the message: here a press on the item, released there.
  s.Send(MousePress(item->first, item->second));
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
    return !x.ContainsText("Unable to find Printer.Cde");
  })) << s.ScreenText();
  s.Send(MouseRelease(item->first, item->second));
  s.Pump(Millis{300});
  EXPECT_FALSE(s.ContainsText("Unable to find Printer.Cde")) << s.ScreenText();
  // A click of its own on the item does open it again.
  s.Send(Click(item->first, item->second));
  ASSERT_SHOWS(s, "Unable to find Printer.Cde");
  s.Press("Esc");
  ASSERT_TRUE(s.WaitFor(MenuShown)) << s.ScreenText();
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);
}

// --- the wheel and the cursor ---

TEST_F(TerminalE2e, WheelMovesTheHolidayListAndTheCursorRestsOnTheBar) {
  PtySession s(Festra());
  ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
  s.Press("Down").Press("Down").Press("Enter");
  ASSERT_SHOWS(s, "Global Extension Change");
  for (int i = 0; i < 4; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_SHOWS(s, "Holiday List");
  // The list's lines run from column 20, its bar starts on row 9.
  auto line = [&s](int row) {
    std::string text;
    for (int col = 20; col <= 56; ++col) text += s.CellAt(col, row).glyph;
    return text;
  };
  auto cursorAt = [](int col, int row) {
    return [col, row](const PtySession& x) { return x.CursorCol() == col && x.CursorRow() == row; };
  };
  ASSERT_TRUE(s.WaitFor(cursorAt(20, 9))) << s.CursorCol() << "," << s.CursorRow();
  EXPECT_FALSE(s.CursorVisible());
  // PgDn: the bar on the fifth row of the new page, the cursor with it.
  s.Press("PgDn");
  ASSERT_TRUE(s.WaitFor(cursorAt(20, 13))) << s.CursorCol() << "," << s.CursorRow();
  const std::string fourth = line(12);
  ASSERT_TRUE(s.WaitQuiet(Millis{100}));
  // A notch down over the list: three lines on, the bar on its row.
  s.Send(MousePress(30, 11, 65));
  ASSERT_TRUE(s.WaitFor([&](const PtySession&) { return line(9) == fourth; })) << s.ScreenText();
  ASSERT_TRUE(s.WaitQuiet(Millis{100}));
  EXPECT_EQ(s.CursorRow(), 13);
  // Outside the box the wheel does nothing.
  const std::string top = line(9);
  s.Send(MousePress(5, 5, 64));
  s.Pump(Millis{200});
  EXPECT_EQ(line(9), top);
  // A notch up: back where PgDn left it.
  s.Send(MousePress(30, 11, 64));
  ASSERT_TRUE(s.WaitFor([&](const PtySession&) { return line(12) == fourth; })) << s.ScreenText();
  s.Press("Esc");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return !x.ContainsText("Holiday List"); }));
  s.Press("Esc");
  ASSERT_TRUE(s.WaitFor(MenuShown)) << s.ScreenText();
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);
}

// --- GNU screen ---

TEST_F(TerminalE2e, EscInsideGnuScreenActsWithoutTheNextKey) {
  // GNU screen holds a lone ESC until the next key while its window reports
  // the mouse; festra asks for no mouse there, so Esc comes through after
  // screen's own short wait (maptimeout, 300 ms by default).
  const fs::path sockets = scratch_.Path() / "screens";
  fs::create_directory(sockets);
  fs::permissions(sockets, fs::perms::owner_all, fs::perm_options::replace);
  PtyOptions options = Festra();
  const char* binary = std::getenv("FESTRA_BINARY");
  options.argv = {"screen", "-U", "-c", "/dev/null", "-S", "festra-test", binary};
  options.env["TERM"] = "xterm";
  options.env["SCREENDIR"] = sockets.string();
  PtySession s(options);
  ASSERT_TRUE(s.WaitFor(MenuShown, Millis{10000})) << s.ScreenText();
  s.Press("Down").Press("Down").Press("Enter");
  ASSERT_SHOWS(s, "Global Extension Change");
  s.Pump(Millis{200});
  s.Send(keys::Esc);
  EXPECT_TRUE(s.WaitFor(
      [](const PtySession& x) { return !x.ContainsText("Global Extension Change"); }, Millis{2000}))
      << "Esc still held; the screen:\n"
      << s.ScreenText();
  s.Pump(Millis{100});
  EXPECT_TRUE(MenuShown(s)) << s.ScreenText();
  s.Send(keys::Esc);
  EXPECT_TRUE(s.WaitExit(Millis{5000}).exited);
}

}  // namespace
}  // namespace festra::e2e
