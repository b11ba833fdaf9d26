// A port that prints with a command: the job is made whole in an anonymous
// file first, and the command is started on it when the job's output ends,
// so that it gets the whole job at once as its standard input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/printer/port_destinations.h"
#include "platform/printer/print_command.h"

namespace festra {

class CommandDestination : public Destination {
 public:
  CommandDestination(std::string commandLine, int jobFd);
  ~CommandDestination() override;  // a command that still runs is stopped

  bool Put(std::uint8_t ch) override;
  PortWait WaitForRoom(int ms) override;
  PortWait WaitUntilEmpty(int ms) override;
  void EndOutput() override;
  std::optional<CommandEnd> CommandState(int ms) override;
  void StopCommand() override;

 private:
  // Waits for the command while it reads its job.
  PortWait WaitForReader(int ms);

  std::string commandLine_;
  std::unique_ptr<PrintCommand> command_;  // once the job's output has ended
  std::uint64_t jobSize_ = 0;
  std::uint64_t jobRead_ = 0;  // how far the command had read it at the last look
};

// The destination of a command port, its job file made; nothing, and why in
// `failure`, when no job file can be made.
std::unique_ptr<Destination> OpenCommandDestination(const std::string& commandLine,
                                                    OpenFailure& failure);

}  // namespace festra
