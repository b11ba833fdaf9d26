// SIGTERM, SIGHUP and a terminal that goes away, in every working area with a
// change not yet saved: festra ends at once, writes no data file and leaves
// no temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/fault/fault_support.h"

namespace festra::fault {
namespace {

using e2e::Millis;

enum class Ending { Term, Hup, ClosedTerminal };

// A change in the open area that a save would write (where the area has one
// that a few keys make).
void MakeChange(e2e::PtySession& s, const Area& area) {
  const std::string name = area.Name;
  if (name == "swap database") {
    s.Press("Enter");  // Target File #1
    s.WaitForText("Target File Name:");
    s.Press("Down").Press("Down").Press("Enter");  // On/Off Switch toggled
    s.WaitQuiet(Millis{100});
  } else if (name == "configuration") {
    for (int i = 0; i < 7; ++i) s.Press("Down");
    s.Press("Enter");  // Graphic Support toggled
    s.WaitQuiet(Millis{100});
  } else if (name == "holiday database") {
    s.Press("Down").Press("Enter");  // Edit Holiday
    s.WaitForText("Select Holiday To Edit");
    s.Press("Enter");
    s.WaitForText("Select Item To Edit");
    s.Press("Down").Press("Down").Press("Down").Press("Enter");  // On/Off Switch
    s.WaitQuiet(Millis{100});
  } else if (name == "printer set-up") {
    s.Press("Enter");  // the list of printers
    s.WaitForText("Select A Printer");
    s.Press("Up").Press("Enter");  // another printer
    s.WaitQuiet(Millis{100});
  }
}

const char* NameOf(Ending e) {
  switch (e) {
    case Ending::Term:
      return "SIGTERM";
    case Ending::Hup:
      return "SIGHUP";
    default:
      return "closed terminal";
  }
}

class SignalEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(SignalEnding, EndsAtOnceInEveryAreaWritingNothing) {
  const Ending ending = GetParam();
  for (const Area& area : WorkingAreas()) {
    SCOPED_TRACE(area.Name);
    ScratchDir dir;
    LayOutDataFiles(dir.Path());
    const DirPicture before = PictureOf(dir.Path());
    std::string why;
    auto s = StartIn(dir.Path(), area, why);
    if (!s) {
      ADD_FAILURE() << why;
      continue;
    }
    MakeChange(*s, area);
    switch (ending) {
      case Ending::Term:
        ::kill(s->Pid(), SIGTERM);
        break;
      case Ending::Hup:
        ::kill(s->Pid(), SIGHUP);
        break;
      case Ending::ClosedTerminal:
        CloseTerminal(*s);
        break;
    }
    const e2e::ExitStatus status = s->WaitExit(Millis{2000});
    EXPECT_FALSE(status.timedOut) << "still running 2 s after the " << NameOf(ending);
    const int expected = ending == Ending::Term ? SIGTERM : SIGHUP;
    EXPECT_TRUE(status.exited ? status.code == 128 + expected : status.signal == expected)
        << "exit code " << status.code << ", signal " << status.signal;
    const DirPicture after = PictureOf(dir.Path());
    EXPECT_EQ(ChangedFiles(before, after), std::vector<std::string>{}) << "written";
    EXPECT_EQ(NewFiles(before, after), std::vector<std::string>{}) << "left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, SignalEnding,
                         ::testing::Values(Ending::Term, Ending::Hup, Ending::ClosedTerminal),
                         [](const auto& info) {
                           switch (info.param) {
                             case Ending::Term:
                               return std::string("Sigterm");
                             case Ending::Hup:
                               return std::string("Sighup");
                             default:
                               return std::string("ClosedTerminal");
                           }
                         });

}  // namespace
}  // namespace festra::fault
