// The printer ports of this system: each goes to a file, a FIFO, a device (a
// parallel printer, a serial line) or a command, as its setting says
// (printer_port.h). Writes never wait: what a destination does not take at
// once is held, and the port reports itself busy until it is taken. A
// command's job is made whole in an anonymous file first, and the command is
// started on it when the job's output ends.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/printer/printer_port.h"

namespace festra {

// The kernel's parallel status register as the printer status byte: busy and
// acknowledge come inverted, the error line is active low.
std::uint8_t PrinterStatusFromLp(int lpStatus);

// Raw output with the rate, parity, data bits and stop bits of a serial
// initialisation byte; false when the rate cannot be set.
bool LineSettingsFromInit(std::uint8_t init, termios& t);

class SystemPrinterPorts : public PrinterPorts {
 public:
  SystemPrinterPorts();
  SystemPrinterPorts(const SystemPrinterPorts&) = delete;
  SystemPrinterPorts& operator=(const SystemPrinterPorts&) = delete;
  ~SystemPrinterPorts() override;

  std::uint8_t LptPrintChar(int port, std::uint8_t ch) override;
  std::uint8_t LptReadStatus(int port) override;
  SerialStatus ComInit(int port, std::uint8_t init) override;
  std::uint8_t ComSendChar(int port, std::uint8_t ch) override;
  bool DeviceMissing(bool serial, int port) override;
  PortWait Wait(bool serial, int port, bool all, int ms) override;
  void EndOutput(bool serial, int port) override;
  std::optional<CommandEnd> CommandState(bool serial, int port, int ms) override;
  void StopCommand(bool serial, int port) override;
  void EndJob() override;

 private:
  struct Destination;
  Destination* Slot(bool serial, int port);  // nullptr for a port number out of range
  bool Open(Destination& d, bool serial, int port);
  // Takes one character; false when it could not be accepted (then it is not held).
  bool Put(Destination& d, std::uint8_t ch);
  // Writes what is held as far as it goes without waiting; false when a write failed.
  bool Push(Destination& d);
  // Waits for a command that is reading its job.
  PortWait WaitForReader(Destination& d, int ms);
  void Close(Destination& d);

  std::array<std::unique_ptr<Destination>, 8> slots_;
};

}  // namespace festra
