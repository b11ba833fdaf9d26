#include "platform/printer/print_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/locale/locale_text.h"
#include "platform/os/command_groups.h"
#include "platform/os/posix_helpers.h"

extern char** environ;

namespace festra {

namespace {

// Enough of the error output for its first line; the rest is read and dropped.
constexpr std::size_t ErrorsKept = 1024;
// How long what SIGKILL hit may take to be gone.
constexpr int KillGraceMs = 1000;
// The exit status a shell gives a command it cannot run.
constexpr int CannotRun = 127;

// The program adopts what its commands leave behind: a process whose parent
// ends becomes the program's child instead of init's, so that it is reaped
// here and its group can be seen to end (an init that reaps nothing would
// keep it a zombie, and its group alive, for good).
void AdoptOrphans() {
  static const bool done = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)done;
}

std::string FirstLineOf(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    for (char& c : line)
      if (c == '\r' || c == '\t') c = ' ';
    const auto first = line.find_first_not_of(' ');
    if (first != std::string::npos) {
      line.erase(0, first);
      line.erase(line.find_last_not_of(' ') + 1);
      return line;
    }
    pos = end + 1;
  }
  return {};
}

}  // namespace

PrintCommand::~PrintCommand() {
  Stop();
  if (errFd_ >= 0) ::close(errFd_);
}

bool PrintCommand::Start(const std::string& command, int input) {
  int err[2];
  if (::pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
    leaderEnded_ = groupEnded_ = true;
    end_ = CommandEnd{CommandEnd::State::Exited, CannotRun, std::strerror(errno)};
    return false;
  }
  AdoptOrphans();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  // Nothing else of the program's, the terminal least of all.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  // Default actions, SIGPIPE's included: the program ignores it, its commands do not.
  posix_spawnattr_setsigdefault(&attr, &all);
  // A session of its own: no controlling terminal, so /dev/tty cannot be
  // opened, and one process group to end it by.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  std::string sh = "sh", dashC = "-c", cmd = command;
  char* argv[] = {sh.data(), dashC.data(), cmd.data(), nullptr};
  pid_t pid = -1;
  // No signal may end the program between the start and the keeping of the
  // command's group: it would be left running.
  sigset_t held;
  ::pthread_sigmask(SIG_BLOCK, &all, &held);
  const int rc = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  if (rc == 0) KeepCommandGroup(pid);
  ::pthread_sigmask(SIG_SETMASK, &held, nullptr);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(err[1]);
  errors_.clear();
  if (rc != 0) {
    ::close(err[0]);
    leaderEnded_ = groupEnded_ = true;
    end_ = CommandEnd{CommandEnd::State::Exited, CannotRun,
                      std::string("/bin/sh: ") + std::strerror(rc)};
    return false;
  }
  pid_ = pid;
  errFd_ = err[0];
  leaderEnded_ = groupEnded_ = false;
  end_ = CommandEnd{};
  return true;
}

void PrintCommand::ReadErrors() {
  while (errFd_ >= 0) {
    char buf[512];
    const ssize_t n = RetryOnInterrupt([&] { return ::read(errFd_, buf, sizeof buf); });
    if (n > 0) {
      const std::size_t room = ErrorsKept - std::min(errors_.size(), ErrorsKept);
      errors_.append(buf, std::min(static_cast<std::size_t>(n), room));
      continue;
    }
    if (n < 0 && errno == EAGAIN) return;
    ::close(errFd_);  // the end of its error output
    errFd_ = -1;
  }
}

void PrintCommand::Reap() {
  if (pid_ <= 0 || groupEnded_) return;
  // Every child of the program that has ended: the first process, those of
  // its group whose parent ended before them, and those that left the group.
  ReapChildren();
  if (!leaderEnded_) {
    if (const auto status = TakeFirstProcessStatus(pid_)) {
      leaderEnded_ = true;
      if (WIFSIGNALED(*status))
        end_ = CommandEnd{CommandEnd::State::Signalled, WTERMSIG(*status), ""};
      else
        end_ = CommandEnd{CommandEnd::State::Exited, WEXITSTATUS(*status), ""};
    } else if (::kill(pid_, 0) != 0 && errno == ESRCH) {
      // Someone else waited for the first process: nothing to tell.
      leaderEnded_ = true;
      end_ = CommandEnd{CommandEnd::State::Exited, 0, ""};
    }
  }
  // Once the first process is gone, the group lives while any process is in
  // it; its id cannot be given to another process until then.
  if (leaderEnded_ && GroupGone(pid_)) {
    groupEnded_ = true;
    ForgetCommandGroup(pid_);
  }
}

CommandEnd PrintCommand::Wait(int ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    ReadErrors();
    Reap();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (groupEnded_ || left <= 0) break;
    const int slice = static_cast<int>(std::min<long long>(left, 20));
    if (errFd_ >= 0) {
      pollfd p{errFd_, POLLIN, 0};
      ::poll(&p, 1, slice);
    } else {
      SleepMilliseconds(slice);
    }
  }
  ReadErrors();
  if (!groupEnded_) return CommandEnd{};
  CommandEnd end = end_;
  // The line is read in the locale the command ran in, which is the user's.
  const std::string& errors = end_.FirstLine.empty() ? errors_ : end_.FirstLine;
  end.FirstLine = errors.empty() ? "" : CommandErrorLine(errors, LocaleCodeset());
  return end;
}

void PrintCommand::Stop() {
  if (pid_ <= 0) return;
  Reap();
  if (groupEnded_) return;
  const pid_t group = pid_;
  EndGroups(&group, 1, KillGraceMs);
  Reap();
  if (groupEnded_) return;
  // What SIGKILL cannot end at once (a process stuck in the kernel) goes on
  // without the program: it can no longer be told from a stranger's group.
  // It is reaped with the other children whenever it ends, never waited for.
  ForgetCommandGroup(pid_);
  groupEnded_ = true;
  if (!leaderEnded_) {
    leaderEnded_ = true;
    end_ = CommandEnd{CommandEnd::State::Signalled, SIGKILL, ""};
  }
}

std::string CommandErrorLine(const std::string& errors, const std::string& codeset) {
  return LocaleTextToCp437(FirstLineOf(errors), codeset);
}

}  // namespace festra
