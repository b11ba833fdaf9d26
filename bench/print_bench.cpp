// Printing the largest holiday list (761 lines) to a file, timed from the
// Enter that answers "Begin Printing" to the restored screen, with the
// progress box updated for every line. Two ways:
//   --festra PATH  the real program in a pseudo-terminal: main menu, "Holiday
//                  Database Options", "Print Holidays", Enter at the dialog
//                  before printing; the clock stops when the job's last byte
//                  is in the file and the progress box has left the screen.
//   (always)       the same job in this process, through the real dialog
//                  before printing and the print engine, each frame rendered
//                  as the real terminal renders it and written to /dev/null.
// Usage: festra_print_bench [--festra PATH] [--runs N] [--verbose]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/run_figures.h"
#include "core/keys.h"
#include "holidays/dialogs/holiday_load.h"
#include "holidays/dialogs/printed_holiday_list.h"
#include "holidays/holiday_list.h"
#include "holidays/holiday_record.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal.h"
#include "tests/support/pty_session.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "util/date.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using festra::bench::Median;

namespace {

constexpr int ListLines = 761;
bool verbose = false;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A scratch directory with FESTRA.DAT of 761 holidays and the sample printer
// files; Printer.Dft is made by the first job (Epson, LPT1, 60 lines a page).
fs::path MakeWorkDir() {
  std::string pattern = (fs::temp_directory_path() / "festra-print-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  const fs::path dir = pattern;
  std::ofstream dat(dir / "FESTRA.DAT", std::ios::binary);
  for (int i = 0; i < ListLines; ++i) {
    festra::HolidayRecord r;
    r.Name = "Holiday number " + std::to_string(i + 1);
    r.ScreenFileName = "HD" + std::to_string(10000 + i) + ".BBS";
    r.Type = festra::HolidayConstant;
    r.Month = static_cast<std::uint16_t>(i % 12 + 1);
    r.Day = static_cast<std::uint16_t>(i % 28 + 1);
    r.OnOffSwitch = i % 2;
    r.AuthorLock = i % 3 == 0;
    const auto bytes = festra::EncodeHoliday(r);
    dat.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  for (const char* name : {"Printer.Nme", "Printer.Cde", "fPrint.WIN"})
    fs::copy_file(fs::path(FESTRA_SAMPLES_DIR) / name, dir / name);
  return dir;
}

// Answers every wait with Enter; renders each frame into /dev/null.
class EnterTerminal : public festra::Terminal {
 public:
  EnterTerminal() : sink_(::open("/dev/null", O_WRONLY | O_CLOEXEC)) {}
  ~EnterTerminal() override { ::close(sink_); }
  bool ColourCapable() const override { return true; }
  bool MouseAvailable() const override { return false; }
  void Present(const festra::ScreenBuffer& screen, const festra::CursorState& cursor) override {
    const std::string out = renderer_.Render(screen, cursor);
    if (::write(sink_, out.data(), out.size()) < 0) return;
    ++frames;
    bytes += out.size();
  }
  std::optional<festra::TerminalInput> ReadInput(bool wait) override {
    if (!wait) return std::nullopt;
    enterAt = Clock::now();
    festra::TerminalInput in;
    in.Bios = festra::KeyEnter;
    return in;
  }
  void Beep(int, int) override {}

  Clock::time_point enterAt{};
  int frames = 0;
  std::size_t bytes = 0;

 private:
  int sink_;
  festra::Renderer renderer_;
};

std::optional<double> RunInProcess(const fs::path& dir) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  const fs::path out = dir / "printer.out";
  fs::remove(out);
  ::setenv("FESTRA_LPT1", out.c_str(), 1);
  festra::Today.Year = 2024;
  EnterTerminal term;
  festra::SetTerminal(&term);
  festra::InitInput();
  festra::HolidayArray array;
  festra::HolidayList list;
  std::optional<double> ms;
  if (festra::BuildHolidayList(array, list) && list.size() == ListLines) {
    festra::PrintHolidayList(array, list);
    ms = Ms(Clock::now() - term.enterAt);
    if (verbose)
      std::fprintf(stderr, "in process: %d frames, %zu bytes of terminal output\n", term.frames,
                   term.bytes);
  }
  festra::SetTerminal(nullptr);
  fs::current_path(previous);
  if (!fs::exists(out) || fs::file_size(out) == 0) return std::nullopt;
  return ms;
}

// The bytes the job sends: each printed line as it is in Print.Tmp, only
// shorter by its trailing blanks and codes, so the file's size tells the end.
std::uintmax_t Size(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

std::optional<double> RunInPty(const std::string& festra, const fs::path& dir,
                               std::uintmax_t expectedBytes) {
  using namespace festra::e2e;
  const fs::path out = dir / "printer.out";
  fs::remove(out);
  PtyOptions options;
  options.argv = {festra};
  options.workdir = dir.string();
  options.env = {{"FESTRA_TODAY", "2024-03-15"}, {"FESTRA_LPT1", out.string()}};
  options.limit = Millis{30000};
  PtySession s(options);
  auto dump = [&](const char* what) {
    if (verbose) std::fprintf(stderr, "--- %s\n%s", what, s.ScreenText().c_str());
  };
  if (!Choose(s, "Holiday Database Options") || !Choose(s, "Print Holidays") ||
      !s.WaitForText("Begin Printing", Millis{10000})) {
    dump("no dialog before printing");
    if (s.Output().find("no terminal layer") != std::string::npos)
      std::fprintf(stderr, "festra has no terminal layer yet\n");
    return std::nullopt;
  }
  s.WaitQuiet(Millis{150});
  const auto start = Clock::now();
  s.Press("Enter");
  const bool done = s.WaitFor(
      [&](const PtySession& x) {
        return Size(out) >= expectedBytes && !x.ContainsText("Printing Print.Tmp") &&
               !x.ContainsText("Begin Printing");
      },
      Millis{20000});
  const double ms = Ms(Clock::now() - start);
  dump("after printing");
  if (!done) return std::nullopt;
  s.Press("Esc");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::string festra;
  int runs = 9;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--festra" && i + 1 < argc) {
      festra = fs::absolute(argv[++i]).string();  // the program starts in the scratch directory
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr, "usage: festra_print_bench [--festra PATH] [--runs N] [--verbose]\n");
      return 2;
    }
  }
  const fs::path dir = MakeWorkDir();
  if (dir.empty()) return 1;

  std::vector<double> engine, program;
  std::uintmax_t bytes = 0;
  for (int i = 0; i < runs; ++i) {
    if (auto ms = RunInProcess(dir)) engine.push_back(*ms);
    bytes = Size(dir / "printer.out");
  }
  if (!festra.empty()) {
    for (int i = 0; i < runs; ++i)
      if (auto ms = RunInPty(festra, dir, bytes)) program.push_back(*ms);
  }
  fs::remove_all(dir);

  std::printf("printing %d holiday lines to a file (%ju bytes), median of %d runs\n", ListLines,
              bytes, runs);
  if (!engine.empty())
    std::printf("  dialog before printing and engine, in process: %.1f ms\n", Median(engine));
  else
    std::printf("  in process: failed\n");
  if (!festra.empty()) {
    if (!program.empty())
      std::printf("  festra in a pty, Begin Printing to restored screen: %.1f ms (%zu runs)\n",
                  Median(program), program.size());
    else
      std::printf("  festra in a pty: not measured (see above)\n");
  }
  const bool met =
      !program.empty() ? Median(program) < 500 : !engine.empty() && Median(engine) < 500;
  std::printf("goal: under 500 ms from Begin Printing to the restored screen: %s%s\n",
              met ? "met" : "NOT met", program.empty() ? " (in process only)" : "");
  return met ? 0 : 1;
}
