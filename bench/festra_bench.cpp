// Drives festra and its peer, dialog --menu, in a pseudo-terminal and prints
// the medians of repeated runs side by side: time to the first complete
// main-menu frame, time from Esc to the end, bytes written for one bar move in
// the main menu and for one move that scrolls a list of 25 items, and the peak
// resident memory.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"

using namespace festra::e2e;
using Clock = std::chrono::steady_clock;

namespace {

const char* const Title = "Festra! Database Management";
const std::vector<std::string> MainItems = {"Configure Festra!",           "Swap Database Options",
                                            "Holiday Database Options",    "Set Default Printer",
                                            "───────────────────────────", "EXIT"};
constexpr int ScrollItems = 25;
constexpr int ScrollRows = 10;

bool verbose = false;
std::string workdir;

std::string ScrollItem(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "Item %02d", n);
  return text;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The look of the cell at the start of `text`, to see the bar arrive or leave.
std::optional<Cell> CellOf(const PtySession& s, const std::string& text) {
  const auto at = s.FindText(text);
  if (!at) return std::nullopt;
  return s.CellAt(at->first, at->second);
}

bool SameLook(const Cell& a, const Cell& b) {
  return a.fg == b.fg && a.bg == b.bg && a.reverse == b.reverse && a.bold == b.bold;
}

void Dump(const PtySession& s, const char* what) {
  if (verbose) std::fprintf(stderr, "--- %s\n%s", what, s.ScreenText().c_str());
}

struct Peer {
  std::string name;
  std::vector<std::string> menu;    // the main menu
  std::vector<std::string> scroll;  // a list of 25 items, 10 rows, bar on item 10
  int downsToScrollStart = 0;       // Downs that bring the bar to item 10 first
  std::map<std::string, std::optional<std::string>> env;
};

struct Run {
  double firstFrameMs = 0;
  double exitMs = 0;
  double menuDownBytes = 0;
  double peakRssKb = 0;
};

PtyOptions OptionsFor(const Peer& peer, const std::vector<std::string>& argv) {
  PtyOptions options;
  options.argv = argv;
  options.workdir = workdir;
  options.env = peer.env;
  options.limit = Millis{20000};
  return options;
}

std::optional<Run> RunMainMenu(const Peer& peer) {
  PtySession s(OptionsFor(peer, peer.menu));
  const auto shown = [](const PtySession& x) {
    return x.ContainsText(Title) && x.ContainsText("EXIT") && x.ContainsText("Set Default Printer");
  };
  if (!s.WaitFor(shown, Millis{10000})) {
    Dump(s, "no menu");
    if (s.Output().find("no terminal layer") != std::string::npos)
      std::fprintf(stderr, "%s: it has no terminal layer yet\n", peer.name.c_str());
    return std::nullopt;
  }
  Run run;
  run.firstFrameMs = Ms(Clock::now() - s.Started());
  s.WaitQuiet(Millis{150});
  Dump(s, "menu");

  const std::optional<Cell> before = CellOf(s, MainItems[1]);
  if (!before) return std::nullopt;
  const std::uint64_t mark = s.BytesReceived();
  s.Press("Down");
  const bool moved = s.WaitFor([&](const PtySession& x) {
    const auto now = CellOf(x, MainItems[1]);
    return now && !SameLook(*now, *before);
  });
  s.WaitQuiet(Millis{150});
  Dump(s, "after Down");
  if (!moved) return std::nullopt;
  run.menuDownBytes = static_cast<double>(s.BytesSince(mark));

  const auto escAt = Clock::now();
  s.Press("Esc");
  const ExitStatus status = s.WaitExit(Millis{10000});
  run.exitMs = Ms(Clock::now() - escAt);
  if (status.timedOut) return std::nullopt;
  run.peakRssKb = static_cast<double>(s.PeakRssKb());
  return run;
}

std::optional<double> RunScroll(const Peer& peer) {
  PtySession s(OptionsFor(peer, peer.scroll));
  const std::string last = ScrollItem(ScrollRows);
  const std::string next = ScrollItem(ScrollRows + 1);
  if (!s.WaitFor([&](const PtySession& x) { return x.ContainsText(last); }, Millis{10000})) {
    Dump(s, "no list");
    return std::nullopt;
  }
  s.WaitQuiet(Millis{150});
  for (int i = 0; i < peer.downsToScrollStart; ++i) {
    s.Press("Down");
    s.WaitQuiet(Millis{60});
  }
  Dump(s, "list");
  if (s.ContainsText(next)) return std::nullopt;
  const std::uint64_t mark = s.BytesReceived();
  s.Press("Down");
  const bool scrolled = s.WaitForText(next);
  s.WaitQuiet(Millis{150});
  Dump(s, "after scrolling Down");
  const double bytes = static_cast<double>(s.BytesSince(mark));
  s.Press("Esc");
  s.WaitExit(Millis{5000});
  if (!scrolled) return std::nullopt;
  return bytes;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
  bool ok = false;
  double firstFrameMs = 0, exitMs = 0, menuDownBytes = 0, scrollDownBytes = 0, peakRssKb = 0;
  bool haveScroll = false;
};

Figures Measure(const Peer& peer, int runs) {
  std::vector<double> first, exits, down, scroll, rss;
  for (int i = 0; i < runs; ++i) {
    if (const auto run = RunMainMenu(peer)) {
      first.push_back(run->firstFrameMs);
      exits.push_back(run->exitMs);
      down.push_back(run->menuDownBytes);
      rss.push_back(run->peakRssKb);
    }
    if (!peer.scroll.empty())
      if (const auto bytes = RunScroll(peer)) scroll.push_back(*bytes);
  }
  Figures f;
  if (first.empty()) {
    std::fprintf(stderr, "%s: the main menu never showed\n", peer.name.c_str());
    return f;
  }
  f.ok = true;
  f.firstFrameMs = Median(first);
  f.exitMs = Median(exits);
  f.menuDownBytes = Median(down);
  f.peakRssKb = Median(rss);
  f.haveScroll = !scroll.empty();
  f.scrollDownBytes = Median(scroll);
  if (static_cast<int>(first.size()) < runs || (!peer.scroll.empty() && !f.haveScroll))
    std::fprintf(stderr, "%s: %zu of %d main-menu runs and %zu scroll runs succeeded\n",
                 peer.name.c_str(), first.size(), runs, scroll.size());
  return f;
}

void PrintRow(const char* label, bool have, double ours, bool peerHave, double peer,
              const char* format) {
  char a[32] = "-", b[32] = "-", r[32] = "-";
  if (have) std::snprintf(a, sizeof a, format, ours);
  if (peerHave) std::snprintf(b, sizeof b, format, peer);
  if (have && peerHave && peer > 0) std::snprintf(r, sizeof r, "%.2f", ours / peer);
  std::printf("%-34s %12s %12s %8s\n", label, a, b, r);
}

std::string Which(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  std::string festra, probe, dialog = Which("dialog");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "festra_bench: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--runs")
      runs = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--festra")
      festra = std::filesystem::absolute(value());
    else if (arg == "--probe")
      probe = std::filesystem::absolute(value());
    else if (arg == "--dialog")
      dialog = value();
    else if (arg == "--verbose")
      verbose = true;
    else {
      std::fprintf(stderr,
                   "usage: festra_bench --festra PATH [--probe PATH] [--dialog PATH] [--runs N] "
                   "[--verbose]\n");
      return 2;
    }
  }
  if (festra.empty()) {
    std::fprintf(stderr, "festra_bench: --festra is needed\n");
    return 2;
  }

  char pattern[] = "/tmp/festra-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("festra_bench: mkdtemp");
    return 1;
  }
  workdir = pattern;

  Peer ours{"festra", {festra}, {}, 0, {{"FESTRA_TODAY", "2024-03-15"}}};
  if (!probe.empty()) ours.scroll = {probe};
  Peer peer{"dialog", {}, {}, ScrollRows - 1, {{"ESCDELAY", "50"}, {"DIALOGRC", std::nullopt}}};
  if (!dialog.empty()) {
    peer.menu = {dialog, "--no-items", "--title", Title, "--menu", "", "13", "35", "6"};
    peer.menu.insert(peer.menu.end(), MainItems.begin(), MainItems.end());
    // Height 17 leaves the list its 10 rows.
    peer.scroll = {dialog, "--no-items", "--title", "Scroll probe", "--menu", "Pick one:"};
    peer.scroll.insert(peer.scroll.end(), {"17", "30", std::to_string(ScrollRows)});
    for (int n = 1; n <= ScrollItems; ++n) peer.scroll.push_back(ScrollItem(n));
  }

  std::printf("festra_bench: medians of %d runs in an 80 x 25 pty (TERM=xterm-256color)\n", runs);
  const Figures f = Measure(ours, runs);
  Figures d;
  if (!dialog.empty())
    d = Measure(peer, runs);
  else
    std::fprintf(stderr, "festra_bench: dialog not found; no peer figures\n");
  std::filesystem::remove_all(workdir);

  std::printf("%-34s %12s %12s %8s\n", "", "festra", "dialog", "ratio");
  PrintRow("first main-menu frame (ms)", f.ok, f.firstFrameMs, d.ok, d.firstFrameMs, "%.1f");
  PrintRow("Esc to exit (ms)", f.ok, f.exitMs, d.ok, d.exitMs, "%.1f");
  PrintRow("bytes for one Down, main menu", f.ok, f.menuDownBytes, d.ok, d.menuDownBytes, "%.0f");
  PrintRow("bytes for one Down, 25-item scroll", f.haveScroll, f.scrollDownBytes, d.haveScroll,
           d.scrollDownBytes, "%.0f");
  PrintRow("peak resident memory (KB)", f.ok, f.peakRssKb, d.ok, d.peakRssKb, "%.0f");

  if (!f.ok) return 1;
  bool met = f.menuDownBytes <= 110;
  std::printf("goal: bar move in the main menu <= 110 bytes: %s\n", met ? "met" : "NOT met");
  if (d.ok) {
    const bool frame = f.firstFrameMs <= d.firstFrameMs;
    const bool memory = f.peakRssKb <= d.peakRssKb;
    std::printf("goal: first frame no later than dialog's: %s\n", frame ? "met" : "NOT met");
    std::printf("goal: peak memory no more than dialog's: %s\n", memory ? "met" : "NOT met");
    met = met && frame && memory;
  }
  return met ? 0 : 3;
}
