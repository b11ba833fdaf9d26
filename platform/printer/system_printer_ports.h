// The printer ports of this system: each goes to a file, a FIFO, a device (a
// parallel printer, a serial line) or a command, as its setting says
// (printer_port.h), through the destination of its kind
// (port_destinations.h). Writes never wait: what a destination does not take
// at once is held, and the port reports itself busy until it is taken.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/printer/port_destinations.h"
#include "platform/printer/printer_port.h"

namespace festra {

class SystemPrinterPorts : public PrinterPorts {
 public:
  SystemPrinterPorts() = default;
  SystemPrinterPorts(const SystemPrinterPorts&) = delete;
  SystemPrinterPorts& operator=(const SystemPrinterPorts&) = delete;
  ~SystemPrinterPorts() override;

  std::uint8_t LptPrintChar(int port, std::uint8_t ch) override;
  std::uint8_t LptReadStatus(int port) override;
  SerialStatus ComInit(int port, std::uint8_t init) override;
  std::uint8_t ComSendChar(int port, std::uint8_t ch) override;
  bool DeviceMissing(bool serial, int port) override;
  std::optional<std::string> NoJobFile(bool serial, int port) override;
  PortWait WaitForRoom(bool serial, int port, int ms) override;
  PortWait WaitUntilEmpty(bool serial, int port, int ms) override;
  void EndOutput(bool serial, int port) override;
  std::optional<CommandEnd> CommandState(bool serial, int port, int ms) override;
  void StopCommand(bool serial, int port) override;
  void EndJob() override;

 private:
  struct Slot {
    std::unique_ptr<Destination> open;  // nothing until first used, or after a failed open
    OpenFailure failure;                // why the last open failed
  };
  // The port's slot; nullptr for a port number out of range.
  Slot* Find(bool serial, int port);
  // The port's destination, opened when it is not open; nullptr when it cannot be.
  Destination* Opened(bool serial, int port);
  // The port's destination as it is, opening nothing.
  Destination* Current(bool serial, int port);

  std::array<Slot, 8> slots_;
};

}  // namespace festra
