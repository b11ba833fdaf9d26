#include "platform/os/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "platform/os/command_groups.h"
#include "platform/os/exit_files.h"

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

// The signals that end the program by default, and that arrive from outside:
// the program ends at once with 128 + the signal. The first three always; the
// others unless they were ignored when the program started.
constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int OtherEndSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                   SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};
// Those that also dump core: given back, then the signal's own action. The
// program's own faults raise the first seven; the last two come from outside
// (kill, the CPU time limit) and are left ignored where they were at start.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE,  SIGILL, SIGABRT,
                                SIGTRAP, SIGSYS, SIGQUIT, SIGXCPU};
constexpr int OutsideCrashSignals[] = {SIGQUIT, SIGXCPU};
struct sigaction previous[NSIG];
bool handled[NSIG];  // a handler of ours is installed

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
  // The terminal first, so the user has it back while a print command still
  // running is ended (that can take a second) and a private spool file goes.
  LeaveTerminal();
  EndCommandGroups();
  RemoveExitFiles();
  _exit(128 + sig);
}

void OnCrash(int sig) {
  LeaveTerminal();
  EndCommandGroups();
  RemoveExitFiles();
  // A fault signal ignored at start would come back at once, on a terminal
  // already given back: it ends the program as its default does.
  if (previous[sig].sa_handler == SIG_IGN) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
  } else {
    sigaction(sig, &previous[sig], nullptr);
  }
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

void OnChild(int) {
  const int saved = errno;
  Notify('X');
  errno = saved;
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = SA_RESTART;
  // One handler at a time; SIGCONT stays open so that it can arrive while
  // SIGTSTP waits, and a crash inside a handler still ends the program.
  sigfillset(&sa.sa_mask);
  sigdelset(&sa.sa_mask, SIGCONT);
  for (int s : CrashSignals) sigdelset(&sa.sa_mask, s);
  sigaction(sig, &sa, &previous[sig]);
  handled[sig] = true;
}

// Installs `handler` for `sig` unless the signal was ignored at start.
void InstallUnlessIgnored(int sig, void (*handler)(int)) {
  struct sigaction now {};
  if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) return;
  Install(sig, handler);
}

void Ignore(int sig) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(sig, &ignore, &previous[sig]);
  handled[sig] = true;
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
  for (int s : OtherEndSignals) InstallUnlessIgnored(s, OnEnd);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) InstallUnlessIgnored(s, OnEnd);
  for (int s : CrashSignals) {
    const bool outside = std::find(std::begin(OutsideCrashSignals), std::end(OutsideCrashSignals),
                                   s) != std::end(OutsideCrashSignals);
    if (outside)
      InstallUnlessIgnored(s, OnCrash);
    else
      Install(s, OnCrash);
  }
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
  // A child that ends is reaped by whoever reads the event pipe: what a print
  // command left behind in a session of its own may end long after its job.
  Install(SIGCHLD, OnChild);
  struct sigaction child {};
  if (sigaction(SIGCHLD, nullptr, &child) == 0) {
    child.sa_flags |= SA_NOCLDSTOP;  // a child that stops is not one that ended
    sigaction(SIGCHLD, &child, nullptr);
  }
  // A write beyond the file-size limit then fails and is reported as a write
  // error, instead of the signal ending the program with a file half-written;
  // a reader that has gone (a print command that ended) is a write error too.
  Ignore(SIGXFSZ);
  // SIGPIPE stays ignored for good, process-wide, as the printer ports also
  // keep it from their first use on: it is not put back with the others.
  Ignore(SIGPIPE);
  handled[SIGPIPE] = false;
}

void RemoveTerminalSignals() {
  if (installed == 0) return;
  for (int s = 1; s < NSIG; ++s) {
    if (!handled[s]) continue;
    sigaction(s, &previous[s], nullptr);
    handled[s] = false;
  }
  installed = 0;
}

void SetLeaveBytes(const std::string& leave) {
  // No handler may see the bytes half-copied.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  prepared.LeaveLength = Copy(prepared.Leave, leave);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void SetEnterBytes(const std::string& enter) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  prepared.EnterLength = Copy(prepared.Enter, enter);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void AddEndSignals(sigset_t& set) {
  for (int s : EndSignals) sigaddset(&set, s);
  for (int s : OtherEndSignals) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGXCPU);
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
