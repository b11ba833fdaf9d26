#include "platform/print_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/command_groups.h"

extern char** environ;

namespace festra {

namespace {

// Enough of the error output for its first line; the rest is read and dropped.
constexpr std::size_t ErrorsKept = 1024;
// How long a command has after SIGTERM before SIGKILL.
constexpr int TermGraceMs = 1000;

void SleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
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

int PrintCommand::Start(const std::string& command) {
  int in[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return -1;
  if (::pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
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
  ::close(in[0]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(err[0]);
    return -1;
  }
  pid_ = pid;
  errFd_ = err[0];
  ended_ = false;
  end_ = CommandEnd{};
  errors_.clear();
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
  return in[1];
}

void PrintCommand::ReadErrors() {
  while (errFd_ >= 0) {
    char buf[512];
    const ssize_t n = ::read(errFd_, buf, sizeof buf);
    if (n > 0) {
      const std::size_t room = ErrorsKept - std::min(errors_.size(), ErrorsKept);
      errors_.append(buf, std::min(static_cast<std::size_t>(n), room));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    ::close(errFd_);  // the end of its error output
    errFd_ = -1;
  }
}

void PrintCommand::Reap(bool block) {
  if (pid_ <= 0 || ended_) return;
  // Whether it has ended, leaving it unreaped: its group is forgotten while
  // its id still cannot be given to another process.
  siginfo_t info{};
  int rc;
  do {
    rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
  } while (rc < 0 && errno == EINTR);
  if (rc == 0 && info.si_pid == 0) return;  // still running
  ForgetCommandGroup(pid_);
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  ended_ = true;
  if (got < 0) {  // someone else waited for it: nothing to tell
    end_.state = CommandEnd::State::Exited;
    end_.Code = 0;
  } else if (WIFSIGNALED(status)) {
    end_.state = CommandEnd::State::Signalled;
    end_.Code = WTERMSIG(status);
  } else {
    end_.state = CommandEnd::State::Exited;
    end_.Code = WEXITSTATUS(status);
  }
}

CommandEnd PrintCommand::Wait(int ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    ReadErrors();
    Reap(false);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (ended_ || pid_ <= 0 || left <= 0) break;
    const int slice = static_cast<int>(std::min<long long>(left, 20));
    if (errFd_ >= 0) {
      pollfd p{errFd_, POLLIN, 0};
      ::poll(&p, 1, slice);
    } else {
      SleepMs(slice);
    }
  }
  ReadErrors();
  CommandEnd end = end_;
  end.FirstLine = FirstLineOf(errors_);
  return end;
}

void PrintCommand::Stop() {
  if (pid_ <= 0) return;
  Reap(false);
  if (!ended_) {
    ::kill(-pid_, SIGTERM);
    Wait(TermGraceMs);
    if (!ended_) {
      ::kill(-pid_, SIGKILL);
      Reap(true);
    }
  }
}

}  // namespace festra
