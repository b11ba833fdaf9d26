#include "platform/terminal_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

// Under a file-size limit the kernel signals SIGXFSZ to a write that reaches
// it; with the program's signals in place that write fails instead, the stop
// with its error follows, and the old file stays whole.
TEST(TerminalSignals, WriteBeyondFileSizeLimitFailsInsteadOfEndingTheProgram) {
  const testing::ScratchDir dir;
  const std::string file = (dir.Path() / "FESTRA.SWP").string();
  const std::vector<std::uint8_t> old(100, 'o');
  ASSERT_EQ(ReplaceFileContents(file, old, false), DosOk);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallTerminalSignals(TerminalHandover{});
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<std::uint8_t> bigger(30880, 'n');
    _exit(ReplaceFileContents(file, bigger, false) == DosDiskWriteError ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with a write error";
  std::vector<std::uint8_t> now;
  EXPECT_EQ(ReadFileBytes(file, now), DosOk);
  EXPECT_EQ(now, old);
}

}  // namespace
}  // namespace festra
