/*
 * Routes each print service to one of eight slots, which hold a port's destination and the reason
 * its last open failed. Printing, status and set-up calls open the destination on demand; waiting,
 * ending output and command calls act only on one that is already there. EndJob empties every
 * slot, and the destructor runs it as well.
 */
#include "platform/printer/system_printer_ports.h"

#include <string.h>

#include "platform/os/command_groups.h"

namespace festra {

namespace {

// What a refused character gives: every bit the engine looks for.
constexpr std::uint8_t ComRefused =
    ComTimeOut | ComBreak | ComFramingError | ComParityError | ComOverrun;
// 0x80 | 0x10 gives 0x90, returned for a character that was taken without asking the destination
// for its status.
constexpr std::uint8_t LptReady = LptNotBusy | LptSelected;
constexpr std::uint8_t ComLineReady = ComHoldingEmpty | ComShiftEmpty;

bool ValidPort(int port) {
  return port >= 0 && port <= 3;
}

}  // namespace

SystemPrinterPorts::~SystemPrinterPorts() {
  EndJob();
}

SystemPrinterPorts::Slot* SystemPrinterPorts::Find(bool serial, int port) {
  if (!ValidPort(port)) return nullptr;
  // Parallel ports take slots 0 to 3 and serial ones 4 to 7, so COM2 (serial, port 1) is slot 5.
  return &slots_[static_cast<std::size_t>((serial ? 4 : 0) + port)];
}

Destination* SystemPrinterPorts::Opened(bool serial, int port) {
  Slot* slot = Find(serial, port);
  if (slot == nullptr) return nullptr;
  if (!slot->open || !slot->open->Open()) {
    // Destroys the closed destination before its successor is opened; assignment alone would keep
    // both alive during the open.
    slot->open.reset();
    slot->open = OpenDestination(serial, port, slot->failure);
  }
  return slot->open.get();
}

Destination* SystemPrinterPorts::Current(bool serial, int port) {
  Slot* slot = Find(serial, port);
  return slot == nullptr ? nullptr : slot->open.get();
}

std::uint8_t SystemPrinterPorts::LptPrintChar(int port, std::uint8_t ch) {
  Destination* d = Opened(false, port);
  if (d == nullptr) return LptIoError;
  return d->Put(ch) ? LptReady : d->LptRefusal();
}

std::uint8_t SystemPrinterPorts::LptReadStatus(int port) {
  Destination* d = Opened(false, port);
  return d == nullptr ? LptIoError : d->LptStatus();
}

SerialStatus SystemPrinterPorts::ComInit(int port, std::uint8_t init) {
  Destination* d = Opened(true, port);
  if (d == nullptr) return {ComTimeOut, 0};
  return d->ComInit(init);
}

std::uint8_t SystemPrinterPorts::ComSendChar(int port, std::uint8_t ch) {
  Destination* d = Opened(true, port);
  if (d == nullptr) return ComRefused;
  return d->Put(ch) ? ComLineReady : ComRefused;
}

bool SystemPrinterPorts::DeviceMissing(bool serial, int port) {
  Slot* slot = Find(serial, port);
  if (slot == nullptr) return false;
  // Called for its effect on the slot: without an attempt to open, the failure read next could
  // still be the empty one EndJob leaves.
  Opened(serial, port);
  return slot->failure.Missing;
}

std::optional<std::string> SystemPrinterPorts::NoJobFile(bool serial, int port) {
  Slot* slot = Find(serial, port);
  // Opened has to come before the test of NoJobFile, because the attempt is what fills the failure
  // in.
  if (slot == nullptr || Opened(serial, port) != nullptr || !slot->failure.NoJobFile)
    return std::nullopt;
  // The system's own words, which are not translated.
  const char* words = ::strerrordesc_np(slot->failure.Error);
  // The lookup gives null for an error number it does not know, and a std::string cannot be built
  // from null.
  return std::string(words != nullptr ? words : "Unknown error");
}

PortWait SystemPrinterPorts::WaitForRoom(bool serial, int port, int ms) {
  Destination* d = Current(serial, port);
  return d == nullptr ? PortWait::Ready : d->WaitForRoom(ms);
}

PortWait SystemPrinterPorts::WaitUntilEmpty(bool serial, int port, int ms) {
  Destination* d = Current(serial, port);
  return d == nullptr ? PortWait::Ready : d->WaitUntilEmpty(ms);
}

void SystemPrinterPorts::EndOutput(bool serial, int port) {
  if (Destination* d = Current(serial, port)) d->EndOutput();
}

std::optional<CommandEnd> SystemPrinterPorts::CommandState(bool serial, int port, int ms) {
  Destination* d = Current(serial, port);
  return d == nullptr ? std::nullopt : d->CommandState(ms);
}

void SystemPrinterPorts::StopCommand(bool serial, int port) {
  if (Destination* d = Current(serial, port)) d->StopCommand();
}

void SystemPrinterPorts::EndJob() {
  for (Slot& slot : slots_) {
    // Has to precede the reset, after which the destination is gone and can push nothing.
    if (slot.open) slot.open->PushHeld();  // what goes without waiting
    slot.open.reset();
    // Keeps the next job from being told of this one's failure.
    slot.failure = OpenFailure{};
  }
  // What the job's command left behind and has ended since.
  ReapChildren();
}

}  // namespace festra
