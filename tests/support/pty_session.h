// Runs a program in a pseudo-terminal and reads its screen back through a
// terminal emulator (libvterm), for the end-to-end tests and the benchmark.
//
// The emulator answers the program's queries (cursor position, device
// attributes) back into the pty, as a real terminal would. Every wait is
// bounded: a wait that runs out returns false, and a watchdog kills the
// program when the session outlives its limit, so that no test can hang.
// Screen positions are 1-based, column first, as everywhere in the program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace festra::e2e {

using Millis = std::chrono::milliseconds;

// Escape sequences of the keys as xterm sends them.
namespace keys {
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view CtrlJ = "\n";  // Ctrl+Enter's stand-in
inline constexpr std::string_view Esc = "\x1b";
inline constexpr std::string_view Tab = "\t";
inline constexpr std::string_view Backspace = "\x7f";
inline constexpr std::string_view Up = "\x1b[A";
inline constexpr std::string_view Down = "\x1b[B";
inline constexpr std::string_view Right = "\x1b[C";
inline constexpr std::string_view Left = "\x1b[D";
inline constexpr std::string_view Home = "\x1b[H";
inline constexpr std::string_view End = "\x1b[F";
inline constexpr std::string_view Ins = "\x1b[2~";
inline constexpr std::string_view Del = "\x1b[3~";
inline constexpr std::string_view PgUp = "\x1b[5~";
inline constexpr std::string_view PgDn = "\x1b[6~";
inline constexpr std::string_view F1 = "\x1bOP";
inline constexpr std::string_view CtrlC = "\x03";
}  // namespace keys

// SGR (1006) mouse reports. Button 0 is the left one, 2 the right one.
std::string MousePress(int col, int row, int button = 0);
std::string MouseRelease(int col, int row, int button = 0);
// A press and its release at one cell.
std::string Click(int col, int row, int button = 0);

// A key by name: "Enter", "Esc", "Up", "Down", "Left", "Right", "Home", "End",
// "PgUp", "PgDn", "Ins", "Del", "F1", "Tab", "Backspace", "Ctrl+J", "Ctrl+C".
// An unknown name throws std::invalid_argument.
std::string_view Key(std::string_view name);

struct PtyOptions {
  // The command and its arguments; empty runs the festra binary named by the
  // environment variable FESTRA_BINARY, without arguments.
  std::vector<std::string> argv;
  int cols = 80;
  int rows = 25;
  // Where the program starts; empty keeps the current directory.
  std::string workdir;
  // Set in (or, with std::nullopt, removed from) the inherited environment.
  // Unless set here: TERM=xterm-256color, LC_ALL=C.UTF-8 (the emulator reads
  // UTF-8) and NO_COLOR removed.
  std::map<std::string, std::optional<std::string>> env;
  // The watchdog kills the program this long after the start.
  Millis limit{60000};
  // The terminal shows ISO-8859-1 instead of UTF-8: every byte from 0x80 is
  // the Latin-1 character of that number (the DEC special graphics set works
  // in both).
  bool latin1 = false;
  // Runs the program as this user and group, with no supplementary groups (a
  // test under root that needs an ordinary user's rights); unset keeps the
  // test's own.
  std::optional<std::pair<uid_t, gid_t>> user;
  // The emulator's answers to the program's queries reach the pty this long
  // after the query was read, as over a slow link.
  Millis replyDelay{0};
};

// One cell of the emulated screen.
struct Cell {
  std::string glyph;  // UTF-8; a blank for an empty cell
  int fg = -1;        // palette index, -1 for the terminal's default colour
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

struct ExitStatus {
  bool exited = false;  // ended by itself; code is its exit code
  int code = -1;
  int signal = 0;         // the signal that ended it, 0 if none
  bool timedOut = false;  // still running when the wait ended (then killed)
};

class PtySession {
 public:
  // Starts the command; throws std::runtime_error when it cannot.
  explicit PtySession(PtyOptions options = {});
  ~PtySession();  // kills the program when it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // --- input ---
  void Send(std::string_view bytes);
  // A key by name (see Key) as the terminal sends it now: the cursor keys in
  // their SS3 form while the program has asked for application cursor keys.
  PtySession& Press(std::string_view keyName);

  // --- waiting ---
  // Reads output until `ready` holds (checked after every chunk) or the time
  // runs out; true when it held.
  bool WaitFor(const std::function<bool(const PtySession&)>& ready, Millis timeout = Millis{5000});
  // Until `text` shows anywhere on the screen (within one row).
  bool WaitForText(std::string_view text, Millis timeout = Millis{5000});
  // Until no output arrives for `quiet`; false when output kept coming.
  bool WaitQuiet(Millis quiet, Millis timeout = Millis{5000});
  // Reads whatever output arrives within `wait`.
  void Pump(Millis wait);
  // Reads all output until the program ends; on a timeout kills it.
  ExitStatus WaitExit(Millis timeout = Millis{5000});
  bool Running() const { return !status_.has_value(); }

  // --- the screen ---
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  std::string RowText(int row) const;  // the whole row, trailing blanks kept
  std::string ScreenText() const;      // every row, each ended by a newline
  bool ContainsText(std::string_view text) const;
  // The first place of `text` (1-based column and row), if it shows.
  std::optional<std::pair<int, int>> FindText(std::string_view text) const;
  Cell CellAt(int col, int row) const;
  // Lines that scrolled off the top of the main screen, oldest first.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }

  int CursorCol() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_* or 0
  bool AltScreen() const { return altScreen_; }
  bool MouseReporting() const { return mouseMode_ != 0; }
  // The last setting of a DEC private mode (CSI ? n h / l) in the output.
  std::optional<bool> DecMode(int mode) const;
  // The last xterm modifyOtherKeys level set (CSI > 4 ; n m), 0 when off.
  int ModifyOtherKeys() const { return modifyOtherKeys_; }
  int Bells() const { return bells_; }
  // The line discipline of the pty now: true when canonical input and echo
  // are both on (a shell's cooked mode).
  bool CookedMode() const;

  // Changes the window size; the kernel signals SIGWINCH to the program.
  void Resize(int cols, int rows);

  // --- counters ---
  std::uint64_t BytesReceived() const { return received_; }
  std::uint64_t BytesSince(std::uint64_t mark) const { return received_ - mark; }
  // Every byte the program wrote, in order.
  const std::string& Output() const { return output_; }
  pid_t Pid() const { return pid_; }
  // When the program was started (just before the fork).
  std::chrono::steady_clock::time_point Started() const { return started_; }
  // The program's peak resident set in kilobytes: the highest VmHWM the
  // kernel reported while it ran (its peak since exec), read whenever output
  // arrived and once more while waiting for its end.
  long PeakRssKb() const { return hwmKb_; }
  // wait4's ru_maxrss once it has ended. It counts the copy of the parent
  // that the fork made before exec, so it is at least the parent's size.
  long MaxRssKb() const { return peakRssKb_; }

 private:
  struct Emulator;
  void ReadAvailable(int pollMs);
  void Feed(const char* data, std::size_t len);
  void ScanModes(const char* data, std::size_t len);
  void FlushReplies();
  void Reap(bool block);
  void Kill();
  void StartWatchdog(Millis limit);
  void StopWatchdog();

  std::unique_ptr<Emulator> emu_;
  bool latin1_ = false;
  int master_ = -1;
  pid_t pid_ = -1;
  int cols_;
  int rows_;
  std::optional<ExitStatus> status_;
  bool eof_ = false;
  std::uint64_t received_ = 0;
  std::string output_;
  std::string replies_;
  Millis replyDelay_{0};
  std::chrono::steady_clock::time_point repliesDue_;
  std::vector<std::string> scrollback_;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  bool altScreen_ = false;
  int mouseMode_ = 0;
  int bells_ = 0;
  std::map<int, bool> decModes_;
  int modifyOtherKeys_ = 0;
  int scanState_ = 0;
  std::string scanBuf_;
  long peakRssKb_ = 0;
  long hwmKb_ = 0;
  void SampleMemory();
  std::chrono::steady_clock::time_point started_;
  struct Watchdog;
  std::unique_ptr<Watchdog> watchdog_;
};

// Two clicks on `item`: the first puts the bar there, the second chooses it.
// False when the item does not show within ten seconds.
bool Choose(PtySession& session, std::string_view item);

}  // namespace festra::e2e
