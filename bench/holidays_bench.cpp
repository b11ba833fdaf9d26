// The holiday options on the largest databases: 761 holidays (the most lines
// the holiday list was made for) and 1,023 (the most FESTRA.DAT can hold),
// in shuffled order. Two ways:
//   (always)       in this process, through the real options menu and sort
//                  menu on a terminal that keeps each frame and shows nothing:
//                  loading and building the list, and each sort's round trip
//                  from the Enter that chooses it to the next wait for a key
//                  (the sort done and the screen restored).
//   --festra PATH  the real program in a pseudo-terminal: the time from the
//                  Enter on "Holiday Database Options" to the menu, each sort's
//                  round trip to the restored screen, the Enter on "List
//                  Holidays" to the pick list of every line, and the bytes
//                  written for one step of the bar in it (within the rows
//                  shown, and one that scrolls them).
// Usage: festra_holidays_bench [--festra PATH] [--runs N] [--verbose]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/run_figures.h"
#include "core/keys.h"
#include "holidays/dialogs/holiday_load.h"
#include "holidays/dialogs/holiday_options_menu.h"
#include "holidays/holiday_list.h"
#include "holidays/holiday_record.h"
#include "platform/terminal/terminal.h"
#include "tests/support/pty_session.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "util/date.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using festra::bench::Max;
using festra::bench::Median;

namespace {

bool verbose = false;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A scratch directory with FESTRA.DAT of `count` holidays whose names and
// dates are in no order, Constant and Variable mixed.
fs::path MakeWorkDir(int count) {
  std::string pattern = (fs::temp_directory_path() / "festra-holidays-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  const fs::path dir = pattern;
  std::ofstream dat(dir / "FESTRA.DAT", std::ios::binary);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < count; ++i) {
    festra::HolidayRecord r;
    char name[32];
    std::snprintf(name, sizeof name, "%c%c Holiday %04u", 'A' + static_cast<int>(next() % 26),
                  'a' + static_cast<int>(next() % 26), next() % 10000);
    r.Name = name;
    r.ScreenFileName = "HD" + std::to_string(10000 + i) + ".BBS";
    r.Month = static_cast<std::uint16_t>(next() % 12 + 1);
    if (i % 4 == 3) {
      r.Type = festra::HolidayVariable;
      r.Day = static_cast<std::uint16_t>(next() % 7);
      r.Week = static_cast<std::uint16_t>(next() % 5 + 1);
    } else {
      r.Type = festra::HolidayConstant;
      r.Day = static_cast<std::uint16_t>(next() % 28 + 1);
    }
    r.OnOffSwitch = static_cast<std::uint8_t>(next() % 2);
    const auto bytes = festra::EncodeHoliday(r);
    dat.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return dir;
}

// --- in this process ---

// Gives a script of keys and keeps each frame; a key marked `timed` starts a
// clock that the next wait for a key stops.
class TimingTerminal : public festra::Terminal {
 public:
  struct Step {
    festra::KeyCode key;
    bool timed;
  };
  explicit TimingTerminal(std::vector<Step> script) : script_(script.begin(), script.end()) {}

  bool ColourCapable() const override { return true; }
  bool MouseAvailable() const override { return false; }
  void Present(const festra::ScreenBuffer& screen, const festra::CursorState&) override {
    last_ = screen;
    ++frames;
  }
  std::optional<festra::TerminalInput> ReadInput(bool wait) override {
    if (!wait) return std::nullopt;
    const auto now = Clock::now();
    if (firstWait) {
      openMs = Ms(now - start);
      firstWait = false;
    }
    if (timing_) roundTrips.push_back(Ms(now - timedAt_));
    timing_ = false;
    festra::TerminalInput in;
    if (script_.empty()) {
      in.Bios = festra::KeyEsc;  // leave whatever is open
    } else {
      in.Bios = script_.front().key;
      timing_ = script_.front().timed;
      script_.pop_front();
    }
    timedAt_ = Clock::now();
    return in;
  }
  void Beep(int, int) override {}

  Clock::time_point start = Clock::now();
  bool firstWait = true;
  double openMs = 0;
  std::vector<double> roundTrips;
  int frames = 0;

 private:
  std::deque<Step> script_;
  bool timing_ = false;
  Clock::time_point timedAt_{};
  festra::ScreenBuffer last_;
};

struct InProcess {
  std::vector<double> buildMs, openMs, byNameMs, byDateMs, unsortMs;
};

void RunInProcess(const fs::path& dir, int lines, InProcess& out) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  festra::Today.Year = 2024;

  // The list alone: load FESTRA.DAT and build the lines.
  {
    TimingTerminal quiet({});
    festra::SetTerminal(&quiet);
    festra::InitInput();
    festra::HolidayArray array;
    festra::HolidayList list;
    const auto t0 = Clock::now();
    const bool built = festra::BuildHolidayList(array, list);
    out.buildMs.push_back(Ms(Clock::now() - t0));
    if (!built || static_cast<int>(list.size()) != lines)
      std::fprintf(stderr, "in-process: the list has %zu lines, not %d\n", list.size(), lines);
  }

  // The options menu: Sort Holidays, By Name; Sort Holidays, By Date; Sort
  // Holidays, No Sort; then Esc until it is left.
  using festra::KeyDown;
  using festra::KeyEnter;
  TimingTerminal term({{KeyDown, false},
                       {KeyDown, false},
                       {KeyDown, false},
                       {KeyEnter, false},
                       {KeyDown, false},
                       {KeyEnter, true},
                       {KeyEnter, false},
                       {KeyDown, false},
                       {KeyDown, false},
                       {KeyEnter, true},
                       {KeyEnter, false},
                       {KeyEnter, true}});
  festra::SetTerminal(&term);
  festra::InitInput();
  term.start = Clock::now();
  festra::HolidayOptionsMenu();
  festra::SetTerminal(nullptr);
  fs::current_path(previous);
  out.openMs.push_back(term.openMs);
  if (term.roundTrips.size() == 3) {
    out.byNameMs.push_back(term.roundTrips[0]);
    out.byDateMs.push_back(term.roundTrips[1]);
    out.unsortMs.push_back(term.roundTrips[2]);
  } else {
    std::fprintf(stderr, "in-process: %zu sort round trips timed, not 3\n", term.roundTrips.size());
  }
  if (verbose) std::fprintf(stderr, "in-process: %d frames\n", term.frames);
}

// --- the real program in a pty ---

using festra::e2e::Millis;
using festra::e2e::PtyOptions;
using festra::e2e::PtySession;

struct InPty {
  std::vector<double> openMs, byNameMs, byDateMs, listMs, stepBytes, scrollBytes;
};

bool MenuBack(const PtySession& s) {
  return s.ContainsText("Global Extension Change") && !s.ContainsText("Please Wait") &&
         !s.ContainsText("Select Method To Sort");
}

// Sort Holidays is under the bar; chooses item `item` of the sort menu and
// times the Enter to the restored menu.
std::optional<double> TimedSort(PtySession& s, int downs) {
  s.Press("Enter");
  if (!s.WaitForText("Select Method To Sort")) return std::nullopt;
  for (int i = 0; i < downs; ++i) s.Press("Down");
  s.WaitQuiet(Millis{50});
  const auto t0 = Clock::now();
  s.Press("Enter");
  if (!s.WaitFor(MenuBack, Millis{10000})) return std::nullopt;
  return Ms(Clock::now() - t0);
}

bool RunInPty(const std::string& festra, const fs::path& dir, InPty& out) {
  PtyOptions options;
  options.argv = {festra};
  options.workdir = dir.string();
  options.env = {{"FESTRA_TODAY", "2024-03-15"}};
  PtySession s(options);
  if (!s.WaitForText("Holiday Database Options", Millis{10000})) {
    if (!s.Running() && s.Output().find("no terminal layer") != std::string::npos) {
      std::fprintf(stderr, "pty: festra has no terminal layer yet\n");
    } else {
      std::fprintf(stderr, "pty: no main menu\n%s", s.ScreenText().c_str());
    }
    return false;
  }
  s.Press("Down").Press("Down");
  s.WaitQuiet(Millis{50});
  auto t0 = Clock::now();
  s.Press("Enter");
  if (!s.WaitForText("Global Extension Change", Millis{10000})) return false;
  out.openMs.push_back(Ms(Clock::now() - t0));

  for (int i = 0; i < 3; ++i) s.Press("Down");  // Sort Holidays
  s.WaitQuiet(Millis{50});
  const auto byName = TimedSort(s, 1);
  const auto byDate = TimedSort(s, 2);
  if (!byName || !byDate) {
    std::fprintf(stderr, "pty: a sort did not come back\n%s", s.ScreenText().c_str());
    return false;
  }
  out.byNameMs.push_back(*byName);
  out.byDateMs.push_back(*byDate);

  // List Holidays: the whole list, timed from the Enter to its first lines.
  s.Press("Down");
  s.WaitQuiet(Millis{50});
  t0 = Clock::now();
  s.Press("Enter");
  if (!s.WaitFor([](const PtySession& x) { return x.ContainsText("ESCape Cancels!"); },
                 Millis{10000}))
    return false;
  out.listMs.push_back(Ms(Clock::now() - t0));
  s.WaitQuiet(Millis{100});
  // Nine steps stay within the ten rows shown; the tenth scrolls them.
  for (int i = 0; i < 9; ++i) {
    const auto mark = s.BytesReceived();
    s.Press("Down");
    s.WaitQuiet(Millis{50});
    if (i == 0) out.stepBytes.push_back(static_cast<double>(s.BytesSince(mark)));
  }
  const auto mark = s.BytesReceived();
  s.Press("Down");
  s.WaitQuiet(Millis{50});
  out.scrollBytes.push_back(static_cast<double>(s.BytesSince(mark)));
  if (verbose) std::fprintf(stderr, "--- pty\n%s", s.ScreenText().c_str());

  for (int i = 0; i < 3; ++i) {
    s.Press("Esc");
    s.WaitQuiet(Millis{50});
  }
  return s.WaitExit(Millis{5000}).exited;
}

}  // namespace

int main(int argc, char** argv) {
  std::string festra;
  int runs = 15;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--festra") == 0 && i + 1 < argc) {
      // The program starts in its scratch directory.
      festra = fs::absolute(argv[++i]).string();
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else {
      std::fprintf(stderr, "usage: %s [--festra PATH] [--runs N] [--verbose]\n", argv[0]);
      return 2;
    }
  }

  bool ok = true;
  for (const int count : {761, 1023}) {
    const fs::path dir = MakeWorkDir(count);
    if (dir.empty()) return 1;
    InProcess in;
    for (int r = 0; r < runs; ++r) RunInProcess(dir, count, in);
    std::printf("%d holidays, in process (median / max of %d runs, ms):\n", count, runs);
    std::printf("  load and build the list        %7.2f / %7.2f\n", Median(in.buildMs),
                Max(in.buildMs));
    std::printf("  open the options menu          %7.2f / %7.2f\n", Median(in.openMs),
                Max(in.openMs));
    std::printf("  sort by name, key to screen    %7.2f / %7.2f\n", Median(in.byNameMs),
                Max(in.byNameMs));
    std::printf("  sort by date, key to screen    %7.2f / %7.2f\n", Median(in.byDateMs),
                Max(in.byDateMs));
    std::printf("  no sort, key to screen         %7.2f / %7.2f\n", Median(in.unsortMs),
                Max(in.unsortMs));
    std::fflush(stdout);
    if (!festra.empty()) {
      InPty pty;
      for (int r = 0; r < runs; ++r) {
        if (!RunInPty(festra, dir, pty)) {
          ok = false;
          break;
        }
      }
      if (!pty.openMs.empty()) {
        std::printf("%d holidays, festra in a pty (median / max of %zu runs):\n", count,
                    pty.openMs.size());
        std::printf("  open the options menu, ms      %7.2f / %7.2f\n", Median(pty.openMs),
                    Max(pty.openMs));
        std::printf("  sort by name, key to screen, ms %6.2f / %7.2f\n", Median(pty.byNameMs),
                    Max(pty.byNameMs));
        std::printf("  sort by date, key to screen, ms %6.2f / %7.2f\n", Median(pty.byDateMs),
                    Max(pty.byDateMs));
        std::printf("  open the pick list, ms         %7.2f / %7.2f\n", Median(pty.listMs),
                    Max(pty.listMs));
        std::printf("  bytes for one bar step         %7.0f\n", Median(pty.stepBytes));
        std::printf("  bytes for a step that scrolls  %7.0f\n", Median(pty.scrollBytes));
      }
    }
    fs::remove_all(dir);
  }
  return ok ? 0 : 1;
}
