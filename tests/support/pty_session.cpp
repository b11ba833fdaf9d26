#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace festra::e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::string Utf8(std::uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The glyph of a cell; empty for the right half of a wide character.
std::string CellGlyph(const VTermScreenCell& cell) {
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return "";
  if (cell.chars[0] == 0) return " ";
  std::string out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    out += Utf8(cell.chars[i]);
  return out;
}

int PaletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  // A direct colour: no palette index; tell it from every index.
  return 0x1000000 | (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

std::string MousePress(int col, int row, int button) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         "M";
}

std::string MouseRelease(int col, int row, int button) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         "m";
}

std::string Click(int col, int row, int button) {
  return MousePress(col, row, button) + MouseRelease(col, row, button);
}

std::string_view Key(std::string_view name) {
  static const std::map<std::string_view, std::string_view> names = {
      {"Enter", keys::Enter},  {"Esc", keys::Esc},      {"Up", keys::Up},
      {"Down", keys::Down},    {"Left", keys::Left},    {"Right", keys::Right},
      {"Home", keys::Home},    {"End", keys::End},      {"PgUp", keys::PgUp},
      {"PgDn", keys::PgDn},    {"Ins", keys::Ins},      {"Del", keys::Del},
      {"F1", keys::F1},        {"Tab", keys::Tab},      {"Backspace", keys::Backspace},
      {"Ctrl+J", keys::CtrlJ}, {"Ctrl+C", keys::CtrlC},
  };
  const auto found = names.find(name);
  if (found == names.end()) throw std::invalid_argument("no such key: " + std::string(name));
  return found->second;
}

// --- the emulator ---

struct PtySession::Emulator {
  explicit Emulator(PtySession& owner, int rows, int cols) : session(owner) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Emulator::OnOutput, this);
    screen = vterm_obtain_screen(vt);
    static const VTermScreenCallbacks callbacks = {
        nullptr,                // damage
        nullptr,                // moverect
        nullptr,                // movecursor
        &Emulator::OnProp,      // settermprop
        &Emulator::OnBell,      // bell
        nullptr,                // resize
        &Emulator::OnPushLine,  // sb_pushline
        nullptr,                // sb_popline
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }

  static void OnOutput(const char* s, size_t len, void* user) {
    PtySession& session = static_cast<Emulator*>(user)->session;
    if (session.replies_.empty())
      session.repliesDue_ = std::chrono::steady_clock::now() + session.replyDelay_;
    session.replies_.append(s, len);
  }
  static int OnProp(VTermProp prop, VTermValue* val, void* user) {
    PtySession& s = static_cast<Emulator*>(user)->session;
    switch (prop) {
      case VTERM_PROP_ALTSCREEN:
        s.altScreen_ = val->boolean != 0;
        break;
      case VTERM_PROP_CURSORVISIBLE:
        s.cursorVisible_ = val->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        s.cursorShape_ = val->number;
        break;
      case VTERM_PROP_MOUSE:
        s.mouseMode_ = val->number;
        break;
      default:
        break;
    }
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<Emulator*>(user)->session.bells_;
    return 1;
  }
  static int OnPushLine(int cols, const VTermScreenCell* cells, void* user) {
    std::string line;
    for (int c = 0; c < cols; ++c) line += CellGlyph(cells[c]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    static_cast<Emulator*>(user)->session.scrollback_.push_back(line);
    return 1;
  }

  PtySession& session;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
};

// --- the watchdog ---

struct PtySession::Watchdog {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  bool reaped = false;
  std::thread thread;
};

void PtySession::StartWatchdog(Millis limit) {
  watchdog_ = std::make_unique<Watchdog>();
  Watchdog* w = watchdog_.get();
  const pid_t pid = pid_;
  w->thread = std::thread([w, pid, limit] {
    std::unique_lock lock(w->mutex);
    if (w->wake.wait_for(lock, limit, [w] { return w->stop; })) return;
    if (!w->reaped) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
    }
  });
}

void PtySession::StopWatchdog() {
  if (!watchdog_) return;
  {
    std::lock_guard lock(watchdog_->mutex);
    watchdog_->stop = true;
  }
  watchdog_->wake.notify_all();
  if (watchdog_->thread.joinable()) watchdog_->thread.join();
}

// --- the session ---

PtySession::PtySession(PtyOptions options)
    : latin1_(options.latin1),
      cols_(options.cols),
      rows_(options.rows),
      replyDelay_(options.replyDelay) {
  if (options.argv.empty()) {
    const char* binary = std::getenv("FESTRA_BINARY");
    if (binary == nullptr || *binary == '\0') throw std::runtime_error("FESTRA_BINARY is not set");
    options.argv.push_back(binary);
  }

  // The environment: inherited, then the defaults, then the options.
  std::map<std::string, std::optional<std::string>> changes = {
      {"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}, {"NO_COLOR", std::nullopt}};
  for (const auto& [name, value] : options.env) changes[name] = value;
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (changes.count(name) == 0) envStrings.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) envStrings.push_back(name + "=" + *value);
  std::vector<char*> envp;
  for (auto& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (auto& arg : options.argv) argv.push_back(arg.data());
  argv.push_back(nullptr);

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) throw std::runtime_error(std::string("posix_openpt: ") + std::strerror(errno));
  char slaveName[128] = {};
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, slaveName, sizeof slaveName) != 0) {
    close(master_);
    throw std::runtime_error(std::string("pty set-up: ") + std::strerror(errno));
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  ioctl(master_, TIOCSWINSZ, &size);
  emu_ = std::make_unique<Emulator>(*this, rows_, cols_);

  const char* workdir = options.workdir.empty() ? nullptr : options.workdir.c_str();
  const auto user = options.user;
  started_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) {
    close(master_);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid_ == 0) {
    // The child: a session of its own with the pty as controlling terminal.
    setsid();
    const int slave = open(slaveName, O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    termios mode{};
    if (tcgetattr(slave, &mode) == 0) {
      mode.c_iflag |= IUTF8;
      tcsetattr(slave, TCSANOW, &mode);
    }
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCHLD, SIGTSTP})
      signal(sig, SIG_DFL);
    if (user &&
        (setgroups(0, nullptr) != 0 || setgid(user->second) != 0 || setuid(user->first) != 0)) {
      static const char message[] = "pty_session: cannot become the user\r\n";
      (void)!write(2, message, sizeof message - 1);
      _exit(126);
    }
    if (workdir != nullptr && chdir(workdir) != 0) {
      static const char message[] = "pty_session: cannot enter the working directory\r\n";
      (void)!write(2, message, sizeof message - 1);
      _exit(127);
    }
    execvpe(argv[0], argv.data(), envp.data());
    static const char message[] = "pty_session: cannot run the command\r\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  StartWatchdog(options.limit);
}

PtySession::~PtySession() {
  if (Running()) Kill();
  StopWatchdog();
  if (master_ >= 0) close(master_);
}

void PtySession::Kill() {
  if (!Running()) return;
  {
    std::lock_guard lock(watchdog_->mutex);
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
  }
  Reap(true);
}

void PtySession::Reap(bool block) {
  if (!Running()) return;
  int raw = 0;
  rusage usage{};
  std::lock_guard lock(watchdog_->mutex);
  pid_t done;
  do {
    done = wait4(pid_, &raw, block ? 0 : WNOHANG, &usage);
  } while (done < 0 && errno == EINTR);
  if (done != pid_) return;
  watchdog_->reaped = true;
  ExitStatus status;
  if (WIFEXITED(raw)) {
    status.exited = true;
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signal = WTERMSIG(raw);
  }
  peakRssKb_ = usage.ru_maxrss;
  status_ = status;
}

void PtySession::SampleMemory() {
  if (!Running()) return;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid_));
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) {
      const long kb = std::atol(line + 6);
      if (kb > hwmKb_) hwmKb_ = kb;
      break;
    }
  }
  std::fclose(file);
}

void PtySession::Feed(const char* data, std::size_t len) {
  received_ += len;
  output_.append(data, len);
  ScanModes(data, len);
  if (latin1_) {
    // The emulator reads UTF-8: each Latin-1 byte as its character.
    std::string utf8;
    for (std::size_t i = 0; i < len; ++i) {
      const auto c = static_cast<unsigned char>(data[i]);
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        utf8 += static_cast<char>(0xC0 | c >> 6);
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    vterm_input_write(emu_->vt, utf8.data(), utf8.size());
  } else {
    vterm_input_write(emu_->vt, data, len);
  }
  FlushReplies();
}

// Follows the mode settings that the emulator does not report: DEC private
// modes (mouse encodings among them) and xterm's modifyOtherKeys.
void PtySession::ScanModes(const char* data, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == 0x1B) {
      scanState_ = 1;
      continue;
    }
    if (scanState_ == 1) {
      scanState_ = c == '[' ? 2 : 0;
      scanBuf_.clear();
      continue;
    }
    if (scanState_ != 2) continue;
    if (c >= 0x20 && c <= 0x3F) {
      if (scanBuf_.size() < 64) scanBuf_ += static_cast<char>(c);
      continue;
    }
    if (c < 0x40 || c > 0x7E) continue;  // a control inside a sequence
    scanState_ = 0;
    if (scanBuf_.empty()) continue;
    const char leader = scanBuf_[0];
    std::vector<int> params;
    std::string number;
    for (std::size_t k = 1; k <= scanBuf_.size(); ++k) {
      if (k == scanBuf_.size() || scanBuf_[k] == ';') {
        params.push_back(number.empty() ? -1 : std::atoi(number.c_str()));
        number.clear();
      } else if (scanBuf_[k] >= '0' && scanBuf_[k] <= '9') {
        number += scanBuf_[k];
      }
    }
    if (leader == '?' && (c == 'h' || c == 'l')) {
      for (int mode : params)
        if (mode >= 0) decModes_[mode] = c == 'h';
    } else if (leader == '>' && !params.empty() && params[0] == 4) {
      if (c == 'm') modifyOtherKeys_ = params.size() > 1 && params[1] > 0 ? params[1] : 0;
      if (c == 'n') modifyOtherKeys_ = 0;
    }
  }
}

void PtySession::FlushReplies() {
  if (!replies_.empty() && std::chrono::steady_clock::now() < repliesDue_) return;
  while (!replies_.empty() && master_ >= 0) {
    const ssize_t n = write(master_, replies_.data(), replies_.size());
    if (n <= 0) break;  // full or gone: the rest goes with the next read
    replies_.erase(0, static_cast<std::size_t>(n));
  }
}

void PtySession::ReadAvailable(int pollMs) {
  FlushReplies();
  if (eof_) {
    // Every slave is closed; only the end of the program is still to come.
    if (Running() && pollMs > 0) poll(nullptr, 0, 1);
    Reap(false);
    return;
  }
  pollfd fd{master_, POLLIN, 0};
  const int ready = poll(&fd, 1, pollMs);
  bool fed = false;
  if (ready > 0) {
    char buffer[8192];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        Feed(buffer, static_cast<std::size_t>(n));
        fed = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (n < 0 && errno != EAGAIN)) eof_ = true;  // EIO: every slave closed
      break;
    }
  }
  if (fed) SampleMemory();
  Reap(false);
}

void PtySession::Send(std::string_view bytes) {
  const auto deadline = Clock::now() + Millis{5000};
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      throw std::runtime_error(std::string("writing to the pty: ") + std::strerror(errno));
    if (Clock::now() > deadline) throw std::runtime_error("the program does not read its input");
    ReadAvailable(10);  // it may be blocked writing to us
  }
}

PtySession& PtySession::Press(std::string_view keyName) {
  const std::string_view normal = Key(keyName);
  const bool cursorKey = normal.size() == 3 && normal.substr(0, 2) == "\x1b[" &&
                         std::string_view("ABCDHF").find(normal[2]) != std::string_view::npos;
  if (cursorKey && DecMode(1) == true) {
    Send(std::string("\x1bO") + normal[2]);
  } else {
    Send(normal);
  }
  return *this;
}

bool PtySession::WaitFor(const std::function<bool(const PtySession&)>& ready, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (ready(*this)) return true;
    if (eof_ && !Running()) return false;  // nothing more can come
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    // Short polls so that an end of the program is noticed at once.
    ReadAvailable(left < 50 ? left : 50);
  }
}

bool PtySession::WaitForText(std::string_view text, Millis timeout) {
  return WaitFor([text](const PtySession& s) { return s.ContainsText(text); }, timeout);
}

bool PtySession::WaitQuiet(Millis quiet, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::uint64_t before = received_;
    const auto quietEnd = Clock::now() + quiet;
    while (received_ == before && Clock::now() < quietEnd && !(eof_ && !Running()))
      ReadAvailable(RemainingMs(quietEnd));
    if (received_ == before) return true;
    if (Clock::now() >= deadline) return false;
  }
}

void PtySession::Pump(Millis wait) {
  const auto deadline = Clock::now() + wait;
  do {
    ReadAvailable(RemainingMs(deadline));
  } while (RemainingMs(deadline) > 0 && !(eof_ && !Running()));
}

ExitStatus PtySession::WaitExit(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  SampleMemory();
  while (Running() && RemainingMs(deadline) > 0) ReadAvailable(std::min(RemainingMs(deadline), 20));
  if (Running()) {
    Kill();
    ExitStatus status = *status_;
    status.timedOut = true;
    status_ = status;
    return status;
  }
  // What it wrote just before it ended may still be on its way.
  const auto drainEnd = Clock::now() + Millis{500};
  while (!eof_ && RemainingMs(drainEnd) > 0) {
    const std::uint64_t before = received_;
    ReadAvailable(std::min(RemainingMs(drainEnd), 50));
    if (received_ == before && !eof_) break;
  }
  return *status_;
}

// --- the screen ---

Cell PtySession::CellAt(int col, int row) const {
  Cell out;
  VTermScreenCell cell{};
  VTermPos pos{row - 1, col - 1};
  if (col < 1 || row < 1 || col > cols_ || row > rows_ ||
      vterm_screen_get_cell(emu_->screen, pos, &cell) == 0)
    return out;
  out.glyph = CellGlyph(cell);
  out.fg = PaletteIndex(cell.fg, true);
  out.bg = PaletteIndex(cell.bg, false);
  out.bold = cell.attrs.bold != 0;
  out.blink = cell.attrs.blink != 0;
  out.reverse = cell.attrs.reverse != 0;
  return out;
}

std::string PtySession::RowText(int row) const {
  std::string line;
  for (int col = 1; col <= cols_; ++col) {
    VTermScreenCell cell{};
    if (vterm_screen_get_cell(emu_->screen, VTermPos{row - 1, col - 1}, &cell) == 0) break;
    line += CellGlyph(cell);
  }
  return line;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

bool PtySession::ContainsText(std::string_view text) const {
  return FindText(text).has_value();
}

std::optional<std::pair<int, int>> PtySession::FindText(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    // Columns count glyphs, not bytes.
    std::vector<std::string> glyphs;
    for (int col = 1; col <= cols_; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(emu_->screen, VTermPos{row - 1, col - 1}, &cell);
      glyphs.push_back(CellGlyph(cell));
    }
    for (int start = 0; start < cols_; ++start) {
      std::string joined;
      for (int col = start; col < cols_ && joined.size() < text.size(); ++col)
        joined += glyphs[col];
      if (joined.compare(0, text.size(), text) == 0 && joined.size() >= text.size())
        return std::make_pair(start + 1, row);
    }
  }
  return std::nullopt;
}

int PtySession::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emu_->vt), &pos);
  return pos.col + 1;
}

int PtySession::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emu_->vt), &pos);
  return pos.row + 1;
}

std::optional<bool> PtySession::DecMode(int mode) const {
  const auto found = decModes_.find(mode);
  if (found == decModes_.end()) return std::nullopt;
  return found->second;
}

bool PtySession::CookedMode() const {
  termios mode{};
  if (tcgetattr(master_, &mode) != 0) return false;
  return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
}

void PtySession::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(emu_->vt, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);
}

bool Choose(PtySession& session, std::string_view item) {
  if (!session.WaitForText(item, Millis{10000})) return false;
  session.WaitQuiet(Millis{100});
  const auto at = session.FindText(item);
  if (!at) return false;
  session.Send(Click(at->first, at->second));
  session.Send(Click(at->first, at->second));
  return true;
}

}  // namespace festra::e2e
