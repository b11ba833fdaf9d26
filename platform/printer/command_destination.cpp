#include "platform/printer/command_destination.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/printer/spool_file.h"

namespace festra {

namespace {

// A command counts as having its job once what it has not read would fit in
// a pipe: until then it is looked at as any other port is (how far it has
// read is how much it took), so that one that stops reading a long job is a
// printer that does not respond, not a command that is slow to end.
constexpr std::uint64_t CommandTakesJob = 65536;

}  // namespace

CommandDestination::CommandDestination(std::string commandLine, int jobFd)
    : Destination(jobFd), commandLine_(std::move(commandLine)) {}

CommandDestination::~CommandDestination() {
  // A command that still runs is stopped, with all it started.
  command_.reset();
}

bool CommandDestination::Put(std::uint8_t ch) {
  if (command_) return false;  // the job is the command's now
  return Destination::Put(ch);
}

PortWait CommandDestination::WaitForRoom(int ms) {
  return command_ ? WaitForReader(ms) : Destination::WaitForRoom(ms);
}

PortWait CommandDestination::WaitUntilEmpty(int ms) {
  return command_ ? WaitForReader(ms) : Destination::WaitUntilEmpty(ms);
}

PortWait CommandDestination::WaitForReader(int ms) {
  const CommandEnd end = command_->Wait(0);
  if (!end.Running()) return end.Failed() ? PortWait::CommandFailed : PortWait::Ready;
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  const std::uint64_t read = at < 0 ? jobSize_ : static_cast<std::uint64_t>(at);
  if (jobSize_ - std::min(read, jobSize_) <= CommandTakesJob) return PortWait::CommandRunning;
  if (read > jobRead_) {
    jobRead_ = read;
    return PortWait::Moving;
  }
  if (!command_->Wait(ms).Running()) return WaitForReader(0);
  const off_t now = ::lseek(fd_, 0, SEEK_CUR);
  if (now >= 0 && static_cast<std::uint64_t>(now) > jobRead_) {
    jobRead_ = static_cast<std::uint64_t>(now);
    return PortWait::Moving;
  }
  return PortWait::Stalled;
}

void CommandDestination::EndOutput() {
  if (command_) return;
  // The whole job, from its start, becomes the command's input (the engine
  // ends the output only once a wait for all of it found nothing held).
  Push();
  struct stat st;
  jobSize_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  jobRead_ = 0;
  ::lseek(fd_, 0, SEEK_SET);
  command_ = std::make_unique<PrintCommand>();
  command_->Start(commandLine_, fd_);
}

std::optional<CommandEnd> CommandDestination::CommandState(int ms) {
  if (!command_) return std::nullopt;
  return command_->Wait(ms);
}

void CommandDestination::StopCommand() {
  if (command_) command_->Stop();
}

std::unique_ptr<Destination> OpenCommandDestination(const std::string& commandLine,
                                                    OpenFailure& failure) {
  const int fd = OpenCommandSpool();
  if (fd < 0) {
    failure.Error = errno;
    failure.NoJobFile = true;
    return nullptr;
  }
  return std::make_unique<CommandDestination>(commandLine, fd);
}

}  // namespace festra
