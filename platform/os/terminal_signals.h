// The terminal and the signals that can end, stop or resize the program. A
// handler may only use what was prepared before it ran: the bytes and terminal
// modes that give the terminal back or take it again, written with write(2) and
// tcsetattr, which are safe in a handler.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

namespace festra {

struct TerminalHandover {
  int InFd = 0;
  int OutFd = 1;
  termios Cooked{};   // the modes found at start, given back
  termios Raw{};      // the program's own modes
  std::string Leave;  // gives the screen back (main screen, cursor, no reporting)
  std::string Enter;  // takes it (alternate screen, mouse and key reporting)
};

// Keeps the handover and installs the handlers:
// - SIGINT, SIGTERM, SIGHUP, and unless ignored at start every other signal
//   from outside whose default is to end the process (SIGUSR1, SIGUSR2,
//   SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSTKFLT, the real-time
//   signals): a print command still running is ended (its whole group:
//   SIGTERM, then SIGKILL after a moment), a private spool file removed, the
//   terminal given back and the program ends with exit code 128 + signal,
//   writing no file (a data file replace holds these signals back until it is
//   complete);
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, and unless
//   ignored at start SIGQUIT and SIGXCPU: a print command is ended as above,
//   the terminal given back, then the signal's own action (a core dump; the
//   shell sees 128 + signal); the first seven, which the program's own faults
//   raise whatever was set, end it even where they were ignored at start;
// - SIGTSTP: given back, the program stops; when continued it takes the terminal again;
// - SIGCONT and SIGWINCH: reported on the event pipe (SIGCONT takes the terminal again);
// - SIGCHLD: reported on the event pipe, for its reader to reap the child;
// - SIGXFSZ: ignored, so that a write beyond the file-size limit fails with the
//   write error that the program reports or stops with;
// - SIGPIPE: ignored, so that a reader that has gone is a write error; it
//   stays ignored after RemoveTerminalSignals, as the printer ports want it.
void InstallTerminalSignals(const TerminalHandover& handover);
// New bytes that give the screen back, once the terminal has told what to put back.
void SetLeaveBytes(const std::string& leave);
// New bytes that take it, for every time after the first (without its queries).
void SetEnterBytes(const std::string& enter);
// Adds the signals that end the program from outside (and SIGQUIT, SIGXCPU),
// for code that must hold them back while it finishes a file.
void AddEndSignals(sigset_t& set);
// Puts back the handlers found before.
void RemoveTerminalSignals();

// Takes the terminal (raw modes, Enter bytes) and gives it back (Leave bytes,
// the modes found at start). Both are safe in a signal handler; giving back a
// terminal that is not taken does nothing.
void EnterTerminal();
void LeaveTerminal();

// The read end of the event pipe, non-blocking: 'W' the window changed size,
// 'C' the program was continued and must draw its screen again, 'X' a child
// ended (nothing to draw).
int TerminalEventFd();

// Ctrl+Z typed in raw mode: what the terminal would do, a SIGTSTP.
void SuspendProgram();

}  // namespace festra
