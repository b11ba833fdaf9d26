// The real festra in a pseudo-terminal meets a file error it cannot go on
// from: the terminal is given back first, then "Runtime error N" follows on the
// main screen and N is the exit code; standard error then names the file and
// the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/other_user.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

TEST(RuntimeStopE2e, TerminalIsGivenBackBeforeTheErrorLine) {
  const testing::ScratchDir scratch;
  const std::string dir = scratch.Path().string();
  // A directory where the swap database should be: opening it is refused (5).
  std::filesystem::create_directory(dir + "/FESTRA.SWP");

  PtyOptions options;
  options.workdir = dir;
  options.env = {{"FESTRA_TODAY", "2024-03-15"}};
  {
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText("Swap Database Options", Millis{10000})) << s.ScreenText();
    s.Press("Down").Press("Enter");
    const ExitStatus status = s.WaitExit();
    ASSERT_TRUE(status.exited) << "signal " << status.signal;
    EXPECT_EQ(status.code, 5);
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_FALSE(s.MouseReporting());
    EXPECT_TRUE(s.CookedMode());
    EXPECT_TRUE(s.ContainsText("Runtime error 5")) << s.ScreenText();
    // The line came after the main screen was back, not onto the program's screen.
    const std::string& out = s.Output();
    const auto leave = out.rfind("\033[?1049l");
    ASSERT_NE(leave, std::string::npos);
    EXPECT_GT(out.find("Runtime error 5"), leave);
    EXPECT_GT(out.find("festra: FESTRA.SWP: Not a regular file"), out.find("Runtime error 5"));
  }
}

// A FIFO named FESTRA.INI blocks nothing: start-up refuses it at once, as
// the unusable file it is, and gives the terminal back.
TEST(RuntimeStopE2e, AFifoInPlaceOfTheConfigurationStopsAtOnce) {
  const testing::ScratchDir scratch;
  const std::string dir = scratch.Path().string();
  ASSERT_EQ(::mkfifo((dir + "/FESTRA.INI").c_str(), 0644), 0);
  PtyOptions options;
  options.workdir = dir;
  PtySession s(options);
  const ExitStatus status = s.WaitExit();
  ASSERT_TRUE(status.exited) << "signal " << status.signal;
  EXPECT_EQ(status.code, 5);
  EXPECT_TRUE(s.CookedMode());
  EXPECT_TRUE(s.ContainsText("Runtime error 5")) << s.ScreenText();
  EXPECT_TRUE(s.ContainsText("festra: FESTRA.INI: Not a regular file")) << s.ScreenText();
}

// A stop at start-up comes before the terminal has answered the queries
// festra sends as it starts: their replies are read before festra ends, so
// the shell that comes next does not take them as typed text.
TEST(RuntimeStopE2e, AStopAtStartUpLeavesNoTerminalReplyToTheShell) {
  const testing::ScratchDir scratch;
  const std::string dir = scratch.Path().string();
  std::filesystem::create_directory(dir + "/FESTRA.INI");
  PtyOptions options;
  options.workdir = dir;
  options.env = {{"TMUX", std::nullopt}, {"STY", std::nullopt}};
  options.replyDelay = Millis{100};
  // What festra left unread in the terminal's input, as the shell gets it.
  options.argv = {"/bin/sh", "-c",
                  "\"$0\"; echo \"status $?\"; sleep 0.5; stty -echo -icanon min 0 time 0; "
                  "printf 'left:['; dd bs=256 count=1 2>/dev/null | od -An -tx1 | tr -d ' \\n'; "
                  "echo ']'",
                  std::getenv("FESTRA_BINARY")};
  PtySession s(options);
  const ExitStatus status = s.WaitExit();
  ASSERT_TRUE(status.exited) << "signal " << status.signal;
  EXPECT_TRUE(s.ContainsText("status 5")) << s.ScreenText();
  EXPECT_TRUE(s.ContainsText("left:[]")) << s.ScreenText();
}

// A sysop whose new group does not count yet cannot read the configuration:
// the stop says which file, and that it was refused.
TEST(RuntimeStopE2e, AnUnreadableConfigurationIsNamed) {
  namespace fs = std::filesystem;
  const testing::ScratchDir scratch;
  const fs::path dir = scratch.Path();
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  testing::WriteBytes(dir / "FESTRA.INI", std::vector<std::uint8_t>(300, 0));
  fs::permissions(dir / "FESTRA.INI", fs::perms::none);
  const testing::ReachableProgram festra(std::getenv("FESTRA_BINARY"));
  PtyOptions options;
  options.workdir = dir.string();
  options.argv = {festra.Path().string()};
  if (::geteuid() == 0) options.user = {{testing::OtherUid(), testing::OtherGid()}};
  PtySession s(options);
  const ExitStatus status = s.WaitExit();
  ASSERT_TRUE(status.exited) << "signal " << status.signal;
  EXPECT_EQ(status.code, 5);
  const std::string& out = s.Output();
  const auto line = out.find("Runtime error 5");
  ASSERT_NE(line, std::string::npos) << s.ScreenText();
  EXPECT_GT(out.find("festra: FESTRA.INI: Permission denied"), line) << s.ScreenText();
}

}  // namespace
}  // namespace festra::e2e
