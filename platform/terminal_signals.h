// The terminal and the signals that can end, stop or resize the program. A
// handler may only use what was prepared before it ran: the bytes and terminal
// modes that give the terminal back or take it again, written with write(2) and
// tcsetattr, which are safe in a handler.
#pragma once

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
// - SIGINT, SIGTERM, SIGHUP: the terminal is given back and the program ends at
//   once with exit code 128 + signal, writing no file (a data file replace holds
//   these signals back until it is complete);
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT: given back, then the
//   signal's own action;
// - SIGTSTP: given back, the program stops; when continued it takes the terminal again;
// - SIGCONT and SIGWINCH: reported on the event pipe (SIGCONT takes the terminal again).
void InstallTerminalSignals(const TerminalHandover& handover);
// Puts back the handlers found before.
void RemoveTerminalSignals();

// Takes the terminal (raw modes, Enter bytes) and gives it back (Leave bytes,
// the modes found at start). Both are safe in a signal handler; giving back a
// terminal that is not taken does nothing.
void EnterTerminal();
void LeaveTerminal();

// The read end of the event pipe, non-blocking: 'W' the window changed size,
// 'C' the program was continued and must draw its screen again.
int TerminalEventFd();

// Ctrl+Z typed in raw mode: what the terminal would do, a SIGTSTP.
void SuspendProgram();

}  // namespace festra
