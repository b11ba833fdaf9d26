#include "platform/os/terminal_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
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

// SIGQUIT and SIGXCPU, ignored when the program starts (as a shell does for
// a command it runs in the background), stay ignored: the terminal is not
// given back under a program that goes on. Not ignored, they end it after
// giving the terminal back; so does a fault signal even where it was ignored.
TEST(TerminalSignals, CrashSignalsIgnoredAtStartStayIgnored) {
  const struct {
    int signal;
    bool ignoredAtStart;
    bool ends;
  } cases[] = {
      {SIGQUIT, true, false}, {SIGXCPU, true, false}, {SIGQUIT, false, true},
      {SIGXCPU, false, true}, {SIGABRT, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignoredAtStart ? ", ignored" : ""));
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(out[0]);
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (c.ignoredAtStart) signal(c.signal, SIG_IGN);
      TerminalHandover h;
      h.InFd = out[1];  // no terminal: its modes cannot change
      h.OutFd = out[1];
      h.Leave = "given back";
      InstallTerminalSignals(h);
      EnterTerminal();
      raise(c.signal);
      _exit(7);
    }
    close(out[1]);
    std::string written;
    char buf[64];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) written.append(buf, n);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.ends) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.signal);
      EXPECT_EQ(written, "given back");
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 7);
      EXPECT_EQ(written, "");
    }
  }
}

}  // namespace
}  // namespace festra
