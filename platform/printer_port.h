// The printer ports LPT1-LPT4 and COM1-COM4, with the four services a PC's
// printer and serial BIOS offer and their status bytes. Each port goes where
// its setting says: FESTRA_LPT1..4 and FESTRA_COM1..4 hold a device or file
// path, or "|command" to pipe the job to a command. Unset, LPTn is /dev/lp(n-1)
// and COMn /dev/ttyS(n-1).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <string>

namespace festra {

// Printer status byte (parallel services).
constexpr std::uint8_t LptTimeOut = 0x01;
constexpr std::uint8_t LptIoError = 0x08;
constexpr std::uint8_t LptSelected = 0x10;
constexpr std::uint8_t LptOutOfPaper = 0x20;
constexpr std::uint8_t LptAcknowledge = 0x40;
constexpr std::uint8_t LptNotBusy = 0x80;

// Line status byte (serial services).
constexpr std::uint8_t ComOverrun = 0x02;
constexpr std::uint8_t ComParityError = 0x04;
constexpr std::uint8_t ComFramingError = 0x08;
constexpr std::uint8_t ComBreak = 0x10;
constexpr std::uint8_t ComHoldingEmpty = 0x20;
constexpr std::uint8_t ComShiftEmpty = 0x40;
constexpr std::uint8_t ComTimeOut = 0x80;
// Modem status byte.
constexpr std::uint8_t ComClearToSend = 0x10;
constexpr std::uint8_t ComDataSetReady = 0x20;
constexpr std::uint8_t ComRing = 0x40;
constexpr std::uint8_t ComCarrier = 0x80;

struct SerialStatus {
  std::uint8_t Line = 0;
  std::uint8_t Modem = 0;
};

// What the print engine talks to. Ports are numbered 0 to 3 within their kind.
class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  // Prints one character on LPTn+1; the printer status after it.
  virtual std::uint8_t LptPrintChar(int port, std::uint8_t ch) = 0;
  virtual std::uint8_t LptReadStatus(int port) = 0;
  // Sets COMn+1 up from the initialisation byte (baud rate in bits 7-5, parity
  // in bits 4-3, stop bits in bit 2, data bits in bits 1-0).
  virtual SerialStatus ComInit(int port, std::uint8_t init) = 0;
  // Sends one character on COMn+1; the line status after it.
  virtual std::uint8_t ComSendChar(int port, std::uint8_t ch) = 0;
  // The job is over: what is held back is delivered, every destination closed,
  // and a piped command waited for. The next job opens its destination afresh.
  virtual void EndJob() = 0;
};

// The ports the program prints on; the system's unless a test set others.
PrinterPorts& CurrentPrinterPorts();
void SetPrinterPorts(PrinterPorts* ports);  // nullptr: the system's again

// Where LPTn+1 (serial false) or COMn+1 (serial true) goes: its setting, or
// the default device.
std::string PortDestination(bool serial, int port);

// The kernel's parallel status register as the printer status byte: busy and
// acknowledge come inverted, the error line is active low.
std::uint8_t PrinterStatusFromLp(int lpStatus);

// Raw output with the rate, parity, data bits and stop bits of a serial
// initialisation byte; false when the rate cannot be set.
bool LineSettingsFromInit(std::uint8_t init, termios& t);

// The ports of this system, reached through files, devices and commands.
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
  void EndJob() override;

 private:
  enum class Kind { File, Pipe, Parallel, Terminal };
  struct Destination {
    int Fd = -1;
    Kind kind = Kind::File;
    pid_t Child = -1;     // the command of a pipe, until it has been waited for
    std::string Pending;  // accepted bytes not yet written
    bool Failed = false;  // the last write (or the open) did not succeed
  };

  Destination& Slot(bool serial, int port);
  bool Open(Destination& d, bool serial, int port);
  // Takes one character; false when it could not be accepted (then it is not held).
  bool Put(Destination& d, std::uint8_t ch, int& err);
  // Writes what is held; false (with errno in err) when not all of it went.
  bool Flush(Destination& d, int& err);
  void Close(Destination& d);

  std::array<Destination, 8> slots_;
};

}  // namespace festra
