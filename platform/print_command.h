// A print command: the shell runs it in a session of its own, with no
// controlling terminal, its input from a pipe that the job is written into,
// its output thrown away and its error output kept, so that it can neither
// read keys nor draw on the screen and a failure can be told. Its group is
// kept (command_groups.h) until it has ended, so that it ends with the program.
#pragma once

#include <string>

#include "platform/printer_port.h"

namespace festra {

class PrintCommand {
 public:
  PrintCommand() = default;
  ~PrintCommand();  // a command still running is stopped
  PrintCommand(const PrintCommand&) = delete;
  PrintCommand& operator=(const PrintCommand&) = delete;

  // Starts `command` through /bin/sh; the write end of its input (non-blocking,
  // close-on-exec), or -1 when it cannot be started.
  int Start(const std::string& command);
  bool Started() const { return pid_ > 0; }
  // Reads what the command has written on its error output, without waiting.
  void ReadErrors();
  // Waits up to `ms` milliseconds for the command to end; how it stands then.
  CommandEnd Wait(int ms);
  // Ends the command and everything it started: SIGTERM to its process group,
  // SIGKILL to what is left after a moment. Its end is then known.
  void Stop();

 private:
  void Reap(bool block);

  int pid_ = -1;
  int errFd_ = -1;
  std::string errors_;  // the start of its error output
  bool ended_ = false;
  CommandEnd end_;
};

}  // namespace festra
