#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace festra {

namespace {

// Everything a handler touches lives here, prepared before the handlers are installed.
struct Prepared {
  int InFd = 0;
  int OutFd = 1;
  termios Cooked{};
  termios Raw{};
  char Leave[512]{};
  std::size_t LeaveLength = 0;
  char Enter[512]{};
  std::size_t EnterLength = 0;
};

Prepared prepared;
volatile sig_atomic_t installed = 0;  // the program holds the terminal
volatile sig_atomic_t taken = 0;      // the terminal is in the program's modes
int eventPipe[2] = {-1, -1};

constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int OtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction previous[NSIG];

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that has gone takes nothing more
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void Notify(char event) {
  if (eventPipe[1] >= 0) {
    const ssize_t ignored = ::write(eventPipe[1], &event, 1);
    (void)ignored;  // a full pipe already holds an event
  }
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEnd(int sig) {
  LeaveTerminal();
  _exit(128 + sig);
}

void OnCrash(int sig) {
  LeaveTerminal();
  sigaction(sig, &previous[sig], nullptr);
  Unblock(sig);
  raise(sig);
}

void OnStop(int) {
  const int saved = errno;
  const bool was = taken != 0;
  LeaveTerminal();
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  Unblock(SIGTSTP);
  raise(SIGTSTP);  // stops here; a process that may not stop goes straight on
  sigaction(SIGTSTP, &mine, nullptr);
  if (was && taken == 0) EnterTerminal();
  Notify('C');
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  // Whoever stopped the program may have changed the terminal's modes meanwhile.
  if (installed != 0) EnterTerminal();
  Notify('C');
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  Notify('W');
  errno = saved;
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  // One handler at a time; SIGCONT stays open so that it can arrive while SIGTSTP waits.
  for (int s : EndSignals) sigaddset(&sa.sa_mask, s);
  sigaddset(&sa.sa_mask, SIGTSTP);
  sigaddset(&sa.sa_mask, SIGWINCH);
  sigaction(sig, &sa, &previous[sig]);
}

std::size_t Copy(char (&to)[512], const std::string& from) {
  const std::size_t n = std::min(from.size(), sizeof to);
  std::memcpy(to, from.data(), n);
  return n;
}

}  // namespace

void InstallTerminalSignals(const TerminalHandover& handover) {
  if (eventPipe[0] < 0 && ::pipe2(eventPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    eventPipe[0] = eventPipe[1] = -1;
  prepared.InFd = handover.InFd;
  prepared.OutFd = handover.OutFd;
  prepared.Cooked = handover.Cooked;
  prepared.Raw = handover.Raw;
  prepared.LeaveLength = Copy(prepared.Leave, handover.Leave);
  prepared.EnterLength = Copy(prepared.Enter, handover.Enter);
  installed = 1;
  for (int s : EndSignals) Install(s, OnEnd);
  for (int s : CrashSignals) Install(s, OnCrash);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
}

void RemoveTerminalSignals() {
  if (installed == 0) return;
  for (int s : EndSignals) sigaction(s, &previous[s], nullptr);
  for (int s : CrashSignals) sigaction(s, &previous[s], nullptr);
  for (int s : OtherSignals) sigaction(s, &previous[s], nullptr);
  installed = 0;
}

void EnterTerminal() {
  tcsetattr(prepared.InFd, TCSANOW, &prepared.Raw);
  WriteAll(prepared.OutFd, prepared.Enter, prepared.EnterLength);
  taken = 1;
}

void LeaveTerminal() {
  if (taken == 0) return;
  taken = 0;
  WriteAll(prepared.OutFd, prepared.Leave, prepared.LeaveLength);
  // Flushing drops unread input, such as a mouse report still on its way.
  tcsetattr(prepared.InFd, TCSAFLUSH, &prepared.Cooked);
}

int TerminalEventFd() {
  return eventPipe[0];
}

void SuspendProgram() {
  raise(SIGTSTP);
}

}  // namespace festra
