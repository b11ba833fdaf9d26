// A print command: the shell runs it in a session of its own, with no
// controlling terminal, the whole job already made as its standard input, its
// output thrown away and its error output kept, so that it can neither read
// keys nor draw on the screen, a failure can be told, and nothing that happens
// to the program afterwards can cut its job short. Its process group is kept
// (command_groups.h) until every process in it has ended, so that ending the
// command, or the program by a signal, ends all it started.
#pragma once

#include <string>

#include "platform/printer/printer_port.h"

namespace festra {

class PrintCommand {
 public:
  PrintCommand() = default;
  ~PrintCommand();  // a command still running is stopped
  PrintCommand(const PrintCommand&) = delete;
  PrintCommand& operator=(const PrintCommand&) = delete;

  // Starts `command` through /bin/sh with `input` (open, at the job's start)
  // as its standard input. False when it cannot be started; Wait then tells
  // exit 127 and why.
  bool Start(const std::string& command, int input);
  bool Started() const { return pid_ > 0; }
  // Reads what the command has written on its error output, without waiting.
  void ReadErrors();
  // Waits up to `ms` milliseconds for the command to end: its first process
  // and every other process of its group. How it stands then; once ended,
  // the first process's exit status.
  CommandEnd Wait(int ms);
  // Ends the command and everything it started, whether or not its first
  // process has ended: SIGTERM to its process group, SIGKILL to what is left
  // after a moment (EndGroups). Its end is then known; it never waits for a
  // process that SIGKILL could not end.
  void Stop();

 private:
  // Reaps the program's children that have ended; notes the first process's
  // end and, after it, the group's.
  void Reap();

  int pid_ = -1;  // the first process, whose id is the group's
  int errFd_ = -1;
  std::string errors_;  // the start of its error output
  bool leaderEnded_ = false;
  bool groupEnded_ = false;
  CommandEnd end_;
};

// The first line of a command's error output, in the character set of the
// user's locale (`codeset`, as nl_langinfo names it), as code page 437 text:
// blanks and tabs trimmed, each character code page 437 lacks shown as "?".
std::string CommandErrorLine(const std::string& errors, const std::string& codeset);

}  // namespace festra
