#include "platform/terminal/real_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/os/command_groups.h"
#include "platform/os/terminal_signals.h"

namespace festra {

namespace {

termios RawModes(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// How long the replies to the queries at start are awaited, at most (tmux
// waits as long); the device attributes, which every terminal answers, end
// the wait as soon as they come.
constexpr int ReplyLimitMs = 5000;

// At the end, how long replies still awaited are read at most: an early stop
// (a runtime error at start-up) comes before they have arrived, and what
// festra leaves unread the shell takes as typed text.
constexpr int LateReplyLimitMs = 1000;

// `ask`: the first time, ask what is to be put back, before changing it.
std::string EnterBytes(const TerminalCaps& caps, bool ask) {
  std::string s = "\033[?1049h";                  // alternate screen
  s += "\033[?7l";                                // no automatic wrap at the right margin
  s += "\033[?25l";                               // cursor hidden
  if (caps.Mouse) s += "\033[?1000h\033[?1006h";  // button presses and releases, SGR form
  if (ask && caps.AskCursorStyle) {
    s += "\033P$q q\033\\";                     // DECRQSS: the cursor style
    if (caps.ModifyOtherKeys) s += "\033[?4m";  // XTQMODKEYS: the modifyOtherKeys level
    s += "\033[c";                              // DA1, answered after the others
  }
  if (caps.ModifyOtherKeys) s += "\033[>4;1m";  // report Ctrl+Enter and the like
  if (caps.Charset.kind() == TerminalCharset::Kind::Cp437 && caps.LinuxConsole)
    s += "\033(U";  // console: bytes straight to its font, which is code page 437
  else if (!caps.Utf8())
    s += "\033(B";  // the US-ASCII set in G0, which the locale's own bytes go with
  return s;
}

// The keypad is left in the mode it was found in: the key decoder reads the
// digits, Enter and the operators in numeric and in application mode alike, so
// nothing needs changing and nothing can be put back wrongly.
// `cursorStyle`: the cursor style found at start (DECSCUSR), -1 when unknown;
// where unknown and DECSCUSR 0 is not the user's own, the program never
// changes the shape and leaves it alone. `modifyKeys`: the modifyOtherKeys
// level found at start, -1 when unknown.
std::string LeaveBytes(const TerminalCaps& caps, int cursorStyle, int modifyKeys) {
  std::string s = "\033[0m";
  if (caps.Mouse) s += "\033[?1006l\033[?1000l";  // mouse reporting off
  if (caps.ModifyOtherKeys) {
    if (modifyKeys >= 0)
      s += "\033[>4;" + std::to_string(modifyKeys) + "m";  // the level found at start
    else
      s += "\033[>4m";  // the terminal's own initial level (its resource), not off
  }
  if (caps.LinuxConsole) {
    s += "\033[?0c";          // console: default cursor shape
    s += "\033[10]\033[11]";  // console: default bell pitch and length
  } else if (caps.CursorStyleZero) {
    s += "\033[0 q";  // the cursor the user configured
  } else if (cursorStyle >= 0) {
    s += "\033[" + std::to_string(cursorStyle) + " q";  // the cursor style found at start
  }
  if (!caps.Utf8()) s += "\033(B";  // the US-ASCII set
  s += "\033[0m\033[H\033[2J";      // cleared, for terminals without an alternate screen
  s += "\033[?7h";                  // wrap again
  s += "\033[?1049l";               // main screen
  s += "\033[?25h";                 // cursor visible
  return s;
}

}  // namespace

RealTerminal::RealTerminal(int inFd, int outFd, const TerminalCaps& caps)
    : in_(inFd),
      out_(outFd),
      caps_(caps),
      renderer_({.Colour = caps.Colour,
                 .Charset = caps.Charset,
                 .LinuxConsole = caps.LinuxConsole,
                 .CursorShapes = caps.LinuxConsole || caps.CursorStyleZero}),
      decoder_(caps.Charset) {}

RealTerminal::RealTerminal() : RealTerminal(STDIN_FILENO, STDOUT_FILENO, DetectTerminalCaps()) {}

RealTerminal::~RealTerminal() {
  Close();
}

bool RealTerminal::Open(std::string& error) {
  if (open_) return true;
  if (!caps_.CursorAddressing) {
    // Nothing is sent: on such a terminal escape sequences show as garbage.
    const char* term = std::getenv("TERM");
    error = term == nullptr || *term == '\0'
                ? "TERM is not set; festra needs a terminal that can move its cursor "
                  "(TERM=xterm, linux, ...)"
                : std::string("the terminal TERM=") + term +
                      " cannot move its cursor; festra needs a full-screen terminal "
                      "(TERM=xterm, linux, ...)";
    return false;
  }
  if (!::isatty(in_) || !::isatty(out_)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  TerminalHandover h;
  h.InFd = in_;
  h.OutFd = out_;
  if (tcgetattr(in_, &h.Cooked) != 0) {
    error = "cannot read the terminal's modes";
    return false;
  }
  h.Raw = RawModes(h.Cooked);
  h.Leave = LeaveBytes(caps_, -1, -1);
  h.Enter = EnterBytes(caps_, true);
  InstallTerminalSignals(h);
  // Which cursor style and modifyOtherKeys level to put back: xterm and
  // others answer DECRQSS and XTQMODKEYS. The queries go once, before the
  // level is changed; a return from a suspend takes the terminal without them.
  EnterTerminal();
  SetEnterBytes(EnterBytes(caps_, false));
  if (caps_.AskCursorStyle) decoder_.AwaitReplies(ReplyLimitMs);
  open_ = true;
  renderer_.Invalidate();
  UpdateSize();
  lastTick_ = std::chrono::steady_clock::now();
  return true;
}

void RealTerminal::Close() {
  if (!open_) return;
  ReadLateReplies();
  open_ = false;
  LeaveTerminal();
  RemoveTerminalSignals();
}

void RealTerminal::ReadLateReplies() {
  using std::chrono::steady_clock;
  const auto end = steady_clock::now() + std::chrono::milliseconds(LateReplyLimitMs);
  Tick();
  while (decoder_.AwaitingReplies()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{in_, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[256];
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n <= 0) break;  // the terminal has gone: nothing is left to reach a shell
    Tick();
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    lastTick_ = steady_clock::now();
  }
  TakeReplies();  // the cursor style and key level found are the ones put back
}

void RealTerminal::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(out_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{out_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      HangUp();
    }
  }
}

void RealTerminal::HangUp() {
  // The terminal has gone: end as if it had hung up.
  raise(SIGHUP);
  // Still here: the signal is held back (a data file is being replaced).
  EndCommandGroups();
  LeaveTerminal();
  _exit(128 + SIGHUP);
}

void RealTerminal::UpdateSize() {
  winsize ws{};
  if (::ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
  } else {
    cols_ = ScreenCols;  // a terminal that does not say is taken to fit
    rows_ = ScreenRows;
  }
  small_ = cols_ < ScreenCols || rows_ < ScreenRows;
}

void RealTerminal::ShowNotice() {
  const std::string lines[] = {
      "Festra! needs a window of at least 80 x 25.",
      "This one is " + std::to_string(cols_) + " x " + std::to_string(rows_) +
          ": please make it larger.",
      "Ctrl+C leaves festra, saving nothing.",
  };
  std::string out = "\033[0m\033[H\033[2J\033[?25l";
  for (int i = 0; i < 3 && i < rows_; ++i) {
    out += "\033[" + std::to_string(i + 1) + "H";
    out += lines[i].substr(0, static_cast<std::size_t>(cols_));
  }
  Write(out);
  noticeShown_ = true;
  renderer_.Invalidate();
}

void RealTerminal::HandleEvents() {
  const int fd = TerminalEventFd();
  if (fd < 0) return;
  bool any = false;
  bool child = false;
  char buf[64];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 'X')
        child = true;
      else
        any = true;
    }
  }
  // What a print command left behind and has ended since: reaped here, where
  // festra waits for keys, so that no zombie stays until the next job.
  if (child) ReapChildren();
  if (!any) return;
  // A resize or a return from a suspend: everything is drawn again.
  UpdateSize();
  renderer_.Invalidate();
  noticeShown_ = false;
  if (small_)
    ShowNotice();
  else if (presented_)
    Write(renderer_.Render(screen_, cursor_));
}

void RealTerminal::Present(const ScreenBuffer& screen, const CursorState& cursor) {
  screen_ = screen;
  cursor_ = cursor;
  presented_ = true;
  HandleEvents();
  if (small_) {
    if (!noticeShown_) ShowNotice();
    return;
  }
  Write(renderer_.Render(screen, cursor));
}

void RealTerminal::Tick() {
  const auto now = std::chrono::steady_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick_).count();
  if (ms <= 0) return;
  decoder_.Timeout(static_cast<int>(ms));
  lastTick_ = now;
}

bool RealTerminal::Poll(int timeoutMs) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {TerminalEventFd(), POLLIN, 0}};
  const int r = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
  if (r <= 0) return false;  // nothing, or a signal
  if (fds[0].revents == 0) return fds[1].revents != 0;
  char buf[4096];
  const ssize_t n = ::read(in_, buf, sizeof buf);
  if (n > 0) {
    Tick();  // the time the wait took counts before the bytes do
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    lastTick_ = std::chrono::steady_clock::now();
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) HangUp();
  return false;
}

void RealTerminal::TakeReplies() {
  const int style = decoder_.CursorStyleReply().value_or(-1);
  const int modifyKeys = decoder_.ModifyOtherKeysReply().value_or(-1);
  if (style == cursorStyle_ && modifyKeys == modifyKeys_) return;
  cursorStyle_ = style;
  modifyKeys_ = modifyKeys;
  SetLeaveBytes(LeaveBytes(caps_, style, modifyKeys));
  if (style >= 0) renderer_.AllowCursorShapes(true);
}

std::optional<TerminalInput> RealTerminal::TakeDecoded() {
  TakeReplies();
  while (auto in = decoder_.Next()) {
    if (in->kind == TerminalInput::Kind::Key && in->Bios == BiosCtrlC) {
      raise(SIGINT);  // raw mode leaves Ctrl+C to the program: it ends as for the signal
      continue;
    }
    if (in->kind == TerminalInput::Kind::Key && in->Bios == BiosCtrlZ) {
      SuspendProgram();
      HandleEvents();
      continue;
    }
    if (small_) continue;  // nothing counts while the screen cannot be seen
    return in;
  }
  return std::nullopt;
}

std::optional<TerminalInput> RealTerminal::ReadInput(bool wait) {
  if (!open_) return std::nullopt;
  for (;;) {
    HandleEvents();
    Tick();
    if (auto in = TakeDecoded()) return in;
    const bool got = Poll(wait ? decoder_.MsUntilTimeout() : 0);
    Tick();
    if (auto in = TakeDecoded()) return in;
    if (!wait && !got) return std::nullopt;
  }
}

void RealTerminal::Beep(int hz, int ms) {
  if (!open_) return;
  std::string out;
  if (caps_.LinuxConsole)  // console: bell pitch and length first
    out = "\033[10;" + std::to_string(hz) + "]\033[11;" + std::to_string(ms) + "]";
  out += '\a';
  Write(out);
}

std::string RealTerminal::MainScreenLines(const ScreenBuffer& screen, int first, int last) const {
  return RenderLines(screen, first, last, renderer_.Options());
}

}  // namespace festra
