// A long storm of random keys and mouse clicks, sent as a terminal sends them
// (escape sequences cut off half-way among them), through the real binary in
// every working area: festra never crashes or hangs, and every data file
// still loads afterwards.
//
// FESTRA_STORM_SECONDS sets the time per area (default 4), FESTRA_STORM_SEED
// the random seed (printed with every run, so that a failing storm can be
// sent again).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "tests/fault/fault_support.h"

namespace festra::fault {
namespace {

using Clock = std::chrono::steady_clock;
using e2e::Millis;
using e2e::PtySession;

class Storm {
 public:
  explicit Storm(unsigned seed) : random_(seed) {}

  // One event, as the bytes a terminal sends for it.
  std::string Event() {
    static const char* const keys[] = {
        "\x1b[A",  "\x1b[B", "\x1b[C",    "\x1b[D",  "\x1b[H",        "\x1b[F",    "\x1b[5~",
        "\x1b[6~", "\x1bOA", "\x1bOB",    "\x1b[2~", "\x1b[3~",       "\x7f",      "\t",
        "\x1b[Z",  "\x1bOP", "\x1b[1;5B", "\n",      "\x1b[27;5;13~", "\x1b[13;5u"};
    const int pick = Below(100);
    // Esc leaves an area (and festra, from its main menu): rarer than the rest.
    if (pick < 45) return keys[Below(std::size(keys))];
    if (pick < 60) return "\r";
    if (pick < 63) return "\x1b";
    if (pick < 75) return std::string(1, static_cast<char>(0x20 + Below(0x5F)));
    if (pick < 88) return Click();
    if (pick < 91) return Below(2) ? "\xc3\xa9" : "\xe2\x94\x80";
    if (pick < 94) return "\x1b[" + std::to_string(Below(40)) + (Below(2) ? ";" : "");  // cut off
    if (pick < 96)
      return "\x1b[M" + std::string(1, static_cast<char>(32 + Below(4))) +
             static_cast<char>(33 + Below(80)) + static_cast<char>(33 + Below(25));
    if (pick < 97) return "\x1a";  // Ctrl+Z: a program that may not stop goes on
    // Any other byte but Ctrl+C, which ends the program as SIGINT does, and
    // Ctrl+\: around a Ctrl+Z the terminal is given back for a moment, and
    // there it quits the program as it would quit any.
    char c;
    do c = static_cast<char>(Below(256));
    while (c == '\x03' || c == '\x1c');
    return std::string(1, c);
  }

  int Below(std::size_t n) { return static_cast<int>(random_() % n); }

 private:
  std::string Click() {
    const std::string at = std::to_string(1 + Below(80)) + ";" + std::to_string(1 + Below(25));
    switch (Below(4)) {
      case 0:  // right
        return "\x1b[<2;" + at + "M\x1b[<2;" + at + "m";
      case 1:  // both, the right one joining
        return "\x1b[<0;" + at + "M\x1b[<2;" + at + "M\x1b[<0;" + at + "m\x1b[<2;" + at + "m";
      default:
        return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
    }
  }
  std::mt19937 random_;
};

unsigned SeedOf() {
  if (const char* s = std::getenv("FESTRA_STORM_SEED")) return static_cast<unsigned>(std::atol(s));
  return std::random_device{}();
}

int SecondsPerArea() {
  const char* s = std::getenv("FESTRA_STORM_SECONDS");
  return s != nullptr ? std::max(1, std::atoi(s)) : 4;
}

// A resize makes the program draw its screen again: it answers while it lives.
bool Answers(PtySession& s) {
  const auto mark = s.BytesReceived();
  s.Resize(80, 24);
  s.Pump(Millis{30});
  s.Resize(80, 25);
  return s.WaitFor([mark](const PtySession& x) { return x.BytesSince(mark) > 0 || !x.Running(); },
                   Millis{3000});
}

TEST(KeyStorm, EveryAreaSurvivesAndLeavesLoadableFiles) {
  const unsigned seed = SeedOf();
  std::cout << "[ STORM    ] seed " << seed << ", " << SecondsPerArea() << " s per area\n";
  Storm storm(seed);
  long events = 0, sessions = 0;
  for (const Area& area : WorkingAreas()) {
    SCOPED_TRACE(area.Name);
    ScratchDir dir;
    LayOutDataFiles(dir.Path());
    const auto end = Clock::now() + std::chrono::seconds(SecondsPerArea());
    std::string sent;  // of the session now running, kept for a failure's report
    auto report = [&](const PtySession& s, const std::string& what) {
      const std::string path =
          "/tmp/festra-storm-" + std::to_string(seed) + "-" + std::to_string(sessions) + ".bin";
      std::ofstream(path, std::ios::binary) << sent;
      return what + " (seed " + std::to_string(seed) + "; the bytes sent are in " + path +
             "); the screen:\n" + s.ScreenText();
    };
    while (Clock::now() < end) {
      std::string why;
      auto s = StartIn(dir.Path(), area, why);
      ASSERT_TRUE(s) << why;
      ++sessions;
      sent.clear();
      while (Clock::now() < end && s->Running()) {
        for (int i = 0, n = 10 + storm.Below(50); i < n; ++i) {
          const std::string bytes = storm.Event();
          sent += bytes;
          s->Send(bytes);
          ++events;
        }
        s->Pump(Millis{5});
        if (storm.Below(8) == 0 && s->Running()) {
          ASSERT_TRUE(Answers(*s)) << report(*s, "no answer");
        }
      }
      if (s->Running()) {
        ASSERT_TRUE(Answers(*s)) << report(*s, "no answer");
        ::kill(s->Pid(), SIGTERM);
      }
      const e2e::ExitStatus status = s->WaitExit(Millis{3000});
      // Its own ends: EXIT (0), or the SIGTERM above (which finds no handler
      // when festra is just ending by itself).
      ASSERT_TRUE(status.exited ? status.code == 0 || status.code == 128 + SIGTERM
                                : status.signal == SIGTERM && !status.timedOut)
          << report(*s, "ended with code " + std::to_string(status.code) + ", signal " +
                            std::to_string(status.signal) + (status.timedOut ? ", hung" : ""));
    }
    EXPECT_EQ(LoadAll(dir.Path()), "");
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>{});
  }
  std::cout << "[ FIGURES  ] " << events << " events in " << sessions << " sessions\n";
}

}  // namespace
}  // namespace festra::fault
