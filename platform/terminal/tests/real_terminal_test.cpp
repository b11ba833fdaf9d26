#include "platform/terminal/real_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "core/keys.h"

namespace festra {
namespace {

TEST(TerminalCaps, FromTheEnvironment) {
  struct Case {
    TerminalEnvironment env;
    bool addressing, colour, console, mouse, modifyOtherKeys;
    TerminalCharset::Kind charset;
  };
  using K = TerminalCharset::Kind;
  const Case cases[] = {
      {{.Term = "xterm-256color", .Codeset = "UTF-8"}, true, true, false, true, true, K::Utf8},
      // an empty NO_COLOR counts as unset
      {{.Term = "tmux-256color", .NoColor = "", .Codeset = "utf8"},
       true,
       true,
       false,
       true,
       true,
       K::Utf8},
      {{.Term = "xterm-256color", .NoColor = "1", .Codeset = "UTF-8"},
       true,
       false,
       false,
       true,
       true,
       K::Utf8},
      {{.Term = "dumb", .Codeset = "UTF-8"}, false, false, false, false, false, K::Utf8},
      {{.Term = nullptr, .Codeset = "UTF-8"}, false, false, false, false, false, K::Utf8},
      {{.Term = "", .Codeset = "UTF-8"}, false, false, false, false, false, K::Utf8},
      {{.Term = "vt100", .Codeset = "UTF-8"}, true, false, false, true, true, K::Utf8},
      {{.Term = "xterm-mono", .Codeset = "UTF-8"}, true, false, false, true, true, K::Utf8},
      {{.Term = "linux", .Codeset = "ISO-8859-1"}, true, true, true, true, false, K::SingleByte},
      {{.Term = "linux", .Codeset = "ANSI_X3.4-1968"},
       true,
       true,
       true,
       true,
       false,
       K::SingleByte},
      {{.Term = "xterm", .Codeset = "IBM437"}, true, true, false, true, true, K::Cp437},
      // the setting wins over the locale
      {{.Term = "xterm", .Codeset = "ANSI_X3.4-1968", .Charset = "cp437"},
       true,
       true,
       false,
       true,
       true,
       K::Cp437},
      {{.Term = "xterm", .Codeset = "UTF-8", .Charset = ""},
       true,
       true,
       false,
       true,
       true,
       K::Utf8},
      // GNU screen: no mouse, which would hold a lone Esc; tmux keeps it
      {{.Term = "screen", .Codeset = "UTF-8", .Sty = "123.pts-0.host"},
       true,
       true,
       false,
       false,
       true,
       K::Utf8},
      {{.Term = "screen.xterm-256color", .Codeset = "UTF-8"},
       true,
       true,
       false,
       false,
       true,
       K::Utf8},
      {{.Term = "screen-256color", .Codeset = "UTF-8", .Tmux = "/tmp/tmux-0/default,1,0"},
       true,
       true,
       false,
       true,
       true,
       K::Utf8},
  };
  for (const auto& c : cases) {
    const TerminalCaps caps = CapsFrom(c.env);
    const std::string what = std::string(c.env.Term ? c.env.Term : "(unset)") + " " +
                             (c.env.NoColor ? c.env.NoColor : "-") + " " + c.env.Codeset + " " +
                             (c.env.Charset ? c.env.Charset : "-");
    EXPECT_EQ(caps.CursorAddressing, c.addressing) << what;
    EXPECT_EQ(caps.Colour, c.colour) << what;
    EXPECT_EQ(caps.Charset.kind(), c.charset) << what;
    EXPECT_EQ(caps.LinuxConsole, c.console) << what;
    EXPECT_EQ(caps.Mouse, c.mouse) << what;
    EXPECT_EQ(caps.ModifyOtherKeys, c.modifyOtherKeys) << what;
  }
}

// FESTRA_CHARSET=ASCII draws lines in plain ASCII, for a terminal that drops
// the DEC graphics set (luit in an EUC-JP locale); an ASCII locale keeps them.
TEST(TerminalCaps, AsciiSettingDrawsPlainLines) {
  const struct {
    TerminalEnvironment env;
    bool graphics;
  } cases[] = {
      {{.Term = "xterm", .Codeset = "ANSI_X3.4-1968"}, true},
      {{.Term = "xterm", .Codeset = "EUC-JP"}, true},
      {{.Term = "xterm", .Codeset = "EUC-JP", .Charset = "ASCII"}, false},
      {{.Term = "xterm", .Codeset = "UTF-8", .Charset = "US-ASCII"}, false},
  };
  for (const auto& c : cases) {
    const Glyph corner = CapsFrom(c.env).Charset.Show(0xC9);  // ╔
    EXPECT_EQ(corner.Graphics, c.graphics)
        << c.env.Codeset << " " << (c.env.Charset ? c.env.Charset : "-");
    EXPECT_EQ(corner.Bytes, c.graphics ? "l" : "+");
  }
}

// How the cursor shape is put back: asked (DECRQSS, 'a'), with DECSCUSR 0
// where that is the user's own cursor ('0'), or not at all ('-').
TEST(TerminalCaps, CursorStyleRoad) {
  const struct {
    TerminalEnvironment env;
    char road;
  } cases[] = {
      {{.Term = "xterm-256color"}, 'a'},
      {{.Term = "xterm", .XtermVersion = "XTerm(379)"}, 'a'},
      {{.Term = "tmux-256color", .Tmux = "/tmp/tmux-0/default,1,0"}, '0'},
      {{.Term = "screen-256color", .Tmux = "/tmp/tmux-0/default,1,0", .VteVersion = "7200"}, '0'},
      {{.Term = "rxvt-unicode-256color"}, '0'},
      {{.Term = "xterm-kitty"}, '0'},
      {{.Term = "foot"}, '0'},
      {{.Term = "xterm-256color", .VteVersion = "7200"}, '0'},
      {{.Term = "xterm-256color", .TermProgram = "WezTerm"}, '0'},
      // an xterm started from a VTE window inherits its variable
      {{.Term = "xterm", .XtermVersion = "XTerm(379)", .VteVersion = "7200"}, 'a'},
      {{.Term = "screen", .Sty = "123.pts-0.host"}, '-'},
      {{.Term = "rxvt-unicode", .Sty = "123.pts-0.host"}, '-'},
      {{.Term = "linux"}, '-'},  // the console's own sequence
      {{.Term = "dumb"}, '-'},
  };
  for (const auto& c : cases) {
    const TerminalCaps caps = CapsFrom(c.env);
    const char road = caps.AskCursorStyle ? 'a' : caps.CursorStyleZero ? '0' : '-';
    EXPECT_EQ(road, c.road) << c.env.Term << " " << (c.env.Tmux ? "tmux " : "")
                            << (c.env.VteVersion ? "vte " : "") << (c.env.Sty ? "screen" : "");
  }
}

// A pseudo-terminal whose output is collected as it comes, so that the program
// side never blocks on a full buffer.
class Pty {
 public:
  Pty(int cols, int rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    grantpt(master_);
    unlockpt(master_);
    slaveName_ = ptsname(master_);
    Resize(cols, rows);
    reader_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buf, static_cast<std::size_t>(n));
      }
    });
  }
  ~Pty() {
    stop_ = true;
    reader_.join();
    if (master_ >= 0) close(master_);
  }
  int OpenSlave() const { return open(slaveName_.c_str(), O_RDWR); }
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Output since the last call, once `text` is in it (or after a second).
  std::string Take(const std::string& text = "") {
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (output_.find(text) != std::string::npos) {
          std::string out;
          out.swap(output_);
          return out;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(mutex_);
    std::string out;
    out.swap(output_);
    return out;
  }
  int Master() const { return master_; }

 private:
  int master_ = -1;
  std::string slaveName_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

const TerminalCaps Xterm = CapsFrom({.Term = "xterm-256color", .Codeset = "UTF-8"});

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

ScreenBuffer Shaded() {
  ScreenBuffer s;
  for (int r = 1; r <= ScreenRows; ++r)
    for (int c = 1; c <= ScreenCols; ++c) s.Set(c, r, 0xB0, 0x07);
  return s;
}

TEST(RealTerminal, TakesAndGivesBackTheTerminal) {
  Pty pty(80, 25);
  const int slave = pty.OpenSlave();
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  {
    RealTerminal term(slave, slave, Xterm);
    std::string error;
    ASSERT_TRUE(term.Open(error)) << error;
    termios raw{};
    tcgetattr(slave, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    const std::string enter = pty.Take("\033[>4;1m");
    for (const char* s : {"\033[?1049h", "\033[?1000h", "\033[?1006h", "\033[>4;1m"})
      EXPECT_TRUE(Contains(enter, s)) << s;

    term.Present(Shaded(), CursorState{});
    EXPECT_TRUE(Contains(pty.Take("\xe2\x96\x91"), "\xe2\x96\x91"));

    pty.Type("\x1b[A");
    auto in = term.ReadInput(true);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->Bios, KeyUp);
    const auto start = std::chrono::steady_clock::now();
    pty.Type("\x1b");
    in = term.ReadInput(true);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->Bios, KeyEsc);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(term.ReadInput(false));
  }  // given back when it goes
  const std::string leave = pty.Take("\033[?25h");
  for (const char* s : {"\033[?1049l", "\033[?25h", "\033[?1000l", "\033[?1006l", "\033[>4m"})
    EXPECT_TRUE(Contains(leave, s)) << s;
  EXPECT_FALSE(Contains(leave, "\033[>4;0m"));  // the terminal's own level, not off
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(slave);
}

// The insert shape is shown only where the shape found can be put back: the
// style xterm reports, or DECSCUSR 0 in tmux and urxvt (the user's own
// cursor there); modifyOtherKeys goes back to the level found, or to the
// terminal's own initial one.
TEST(RealTerminal, CursorShapeAndModifyOtherKeysAreGivenBack) {
  const CursorState insert{.Col = 3, .Row = 4, .Visible = true, .Insert = true};
  const std::string da1 = "\033[?64;1;22c";
  const struct {
    const char* name;
    TerminalEnvironment env;
    std::string reply;  // what the terminal answers to the queries
    bool asks;
    const char* style;       // the cursor style put back, "" none
    const char* modifyKeys;  // the modifyOtherKeys sequence at the end
  } cases[] = {
      {"xterm answering",
       {.Term = "xterm-256color"},
       "\033[>4;2m\033P1$r2 q\033\\" + da1,
       true,
       "\033[2 q",
       "\033[>4;2m"},
      {"xterm answering level 0",
       {.Term = "xterm-256color"},
       "\033[>4;0m" + da1,
       true,
       "",
       "\033[>4;0m"},
      {"terminal answering neither", {.Term = "xterm-256color"}, da1, true, "", "\033[>4m"},
      {"tmux",
       {.Term = "tmux-256color", .Tmux = "/tmp/tmux-0/default,1,0"},
       "",
       false,
       "\033[0 q",
       "\033[>4m"},
      {"urxvt", {.Term = "rxvt-unicode-256color"}, "", false, "\033[0 q", "\033[>4m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalEnvironment env = c.env;
    env.Codeset = "UTF-8";
    Pty pty(80, 25);
    const int slave = pty.OpenSlave();
    {
      RealTerminal term(slave, slave, CapsFrom(env));
      std::string error;
      ASSERT_TRUE(term.Open(error)) << error;
      const std::string enter = pty.Take("\033[>4;1m");
      EXPECT_EQ(Contains(enter, "\033P$q q\033\\"), c.asks);  // DECRQSS
      EXPECT_EQ(Contains(enter, "\033[?4m"), c.asks);         // XTQMODKEYS
      // asked before festra sets its own level
      if (c.asks) {
        EXPECT_LT(enter.find("\033[?4m"), enter.find("\033[>4;1m"));
      }
      pty.Type(c.reply + "x");
      auto in = term.ReadInput(true);
      ASSERT_TRUE(in);
      EXPECT_EQ(in->Bios, 'x');  // the replies are no keys
      term.Present(Shaded(), insert);
      EXPECT_EQ(Contains(pty.Take("\033[?25h"), "\033[1 q"), *c.style != '\0');
    }
    const std::string leave = pty.Take("\033[?25h");
    if (*c.style) {
      EXPECT_TRUE(Contains(leave, c.style)) << ::testing::PrintToString(leave);
    } else {
      EXPECT_FALSE(Contains(leave, " q")) << ::testing::PrintToString(leave);
    }
    EXPECT_TRUE(Contains(leave, c.modifyKeys)) << ::testing::PrintToString(leave);
    close(slave);
  }
}

TEST(RealTerminal, SmallWindowShowsANoticeUntilItGrows) {
  Pty pty(80, 24);
  const int slave = pty.OpenSlave();
  RealTerminal term(slave, slave, Xterm);
  std::string error;
  ASSERT_TRUE(term.Open(error)) << error;
  pty.Take("\033[>4;1m");
  term.Present(Shaded(), CursorState{});
  const std::string notice = pty.Take("larger");
  EXPECT_TRUE(Contains(notice, "80 x 25")) << notice;
  EXPECT_FALSE(Contains(notice, "\xe2\x96\x91"));
  pty.Type("x");  // not for a screen that cannot be seen
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(term.ReadInput(false));

  pty.Resize(80, 25);
  raise(SIGWINCH);  // the kernel sends it to the terminal's own session only
  EXPECT_FALSE(term.ReadInput(false));
  const std::string redraw = pty.Take("\xe2\x96\x91");
  EXPECT_TRUE(Contains(redraw, "\033[2J"));
  EXPECT_TRUE(Contains(redraw, "\xe2\x96\x91"));
  term.Close();
  close(slave);
}

TEST(RealTerminal, EndsOnSignalsAndHangUpWithTheTerminalGivenBack) {
  enum class How { CtrlC, Term, Hup, Closed, Crash };
  struct Case {
    How how;
    int code;    // the exit code, or
    int signal;  // the signal that ended it
  } cases[] = {{How::CtrlC, 130, 0},
               {How::Term, 143, 0},
               {How::Hup, 129, 0},
               {How::Closed, 129, 0},
               {How::Crash, 0, SIGABRT}};
  for (const auto& c : cases) {
    auto pty = std::make_unique<Pty>(80, 25);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pty->Master());  // the program holds only its own end
      setsid();
      const int slave = pty->OpenSlave();  // the program's controlling terminal
      RealTerminal term(slave, slave, Xterm);
      std::string error;
      if (!term.Open(error)) _exit(99);
      term.Present(Shaded(), CursorState{});
      if (write(ready[1], "r", 1) != 1) _exit(98);
      for (;;) term.ReadInput(true);
    }
    close(ready[1]);
    char r;
    ASSERT_EQ(read(ready[0], &r, 1), 1);
    close(ready[0]);
    switch (c.how) {
      case How::CtrlC:
        pty->Type("\x03");
        break;
      case How::Term:
        kill(child, SIGTERM);
        break;
      case How::Hup:
        kill(child, SIGHUP);
        break;
      case How::Closed:
        break;
      case How::Crash:
        kill(child, SIGABRT);
        break;
    }
    std::string leave;
    termios after{};
    if (c.how == How::Closed) {
      pty.reset();
    } else {
      leave = pty->Take("\033[?25h");
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Read the line discipline only once the program has ended: its restore
    // writes the sequences first and sets the modes after them.
    if (pty) tcgetattr(pty->Master(), &after);
    if (c.signal != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << static_cast<int>(c.how);
      EXPECT_EQ(WTERMSIG(status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << static_cast<int>(c.how);
      EXPECT_EQ(WEXITSTATUS(status), c.code) << static_cast<int>(c.how);
    }
    if (c.how != How::Closed) {
      EXPECT_TRUE(Contains(leave, "\033[?1049l")) << static_cast<int>(c.how);
      EXPECT_NE(after.c_lflag & ICANON, 0u) << static_cast<int>(c.how);
    }
  }
}

// Ctrl+Z gives the terminal back and stops the program; continued, it takes
// the terminal again and draws its whole screen anew.
TEST(RealTerminal, CtrlZSuspendsAndContinueRedraws) {
  Pty pty(80, 25);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pty.Master());
    // A process group of its own under a parent in the same session: one that
    // may stop (an orphaned group would go straight on).
    setpgid(0, 0);
    const int slave = pty.OpenSlave();
    RealTerminal term(slave, slave, Xterm);
    std::string error;
    if (!term.Open(error)) _exit(99);
    term.Present(Shaded(), CursorState{});
    if (write(ready[1], "r", 1) != 1) _exit(98);
    for (;;) term.ReadInput(true);
  }
  close(ready[1]);
  char r;
  ASSERT_EQ(read(ready[0], &r, 1), 1);
  close(ready[0]);
  pty.Take("\xe2\x96\x91");  // the first frame

  pty.Type("\x1a");
  int status = 0;
  pid_t got = 0;
  for (int i = 0; i < 200 && got == 0; ++i) {
    got = waitpid(child, &status, WUNTRACED | WNOHANG);
    if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (got != child || !WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "Ctrl+Z did not stop the program";
  }
  const std::string leave = pty.Take("\033[?25h");
  EXPECT_TRUE(Contains(leave, "\033[?1049l"));
  EXPECT_TRUE(Contains(leave, "\033[?1000l"));
  termios cooked{};
  tcgetattr(pty.Master(), &cooked);
  EXPECT_NE(cooked.c_lflag & ICANON, 0u);

  kill(child, SIGCONT);
  const std::string again = pty.Take("\xe2\x96\x91");
  EXPECT_TRUE(Contains(again, "\033[?1049h"));
  EXPECT_TRUE(Contains(again, "\033[?1000h"));
  EXPECT_TRUE(Contains(again, "\033[2J"));  // drawn in full, not as changes
  EXPECT_TRUE(Contains(again, "\xe2\x96\x91"));
  termios raw{};
  tcgetattr(pty.Master(), &raw);
  EXPECT_EQ(raw.c_lflag & ICANON, 0u);

  kill(child, SIGTERM);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM);
}

}  // namespace
}  // namespace festra
