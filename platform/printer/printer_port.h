// The printer ports LPT1-LPT4 and COM1-COM4, with the four services a PC's
// printer and serial BIOS offer and their status bytes. Each port goes where
// its setting says: FESTRA_LPT1..4 and FESTRA_COM1..4 hold a device or file
// path, or "|command" to print the job with a command, which gets the whole job
// at once as its standard input. Unset, LPTn is /dev/lp(n-1) and COMn
// /dev/ttyS(n-1). No port ever makes the program wait: a destination that does
// not take bytes is reported busy, and the engine polls the keys while it
// waits for it.
#pragma once

#include <cstdint>
#include <optional>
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

// What happened while the engine waited for a port.
enum class PortWait {
  Ready,           // it takes more (or holds nothing, as waited for; a command has its job)
  Moving,          // it holds bytes, and its destination took some meanwhile
  Stalled,         // it holds bytes, and its destination took none meanwhile
  Refused,         // what it holds could not be written
  CommandRunning,  // the job's output has ended and its command is at work
  CommandFailed,   // the port's command ended with an error (CommandState tells how)
};

// How a print command ended, or that it has not yet.
struct CommandEnd {
  enum class State { Running, Exited, Signalled };
  State state = State::Running;
  int Code = 0;           // the exit code, or the signal that ended it
  std::string FirstLine;  // the first line of its error output (code page 437), if any
  bool Running() const { return state == State::Running; }
  bool Failed() const { return state == State::Signalled || (state == State::Exited && Code != 0); }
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

  // True when the port goes to a device that is not there: a missing path
  // under /dev (LPT1's default /dev/lp0 on most machines), or a device file
  // with no device behind it.
  virtual bool DeviceMissing(bool /*serial*/, int /*port*/) { return false; }
  // Why a command port has no file to make its job in, when none at all
  // could be made (the system's words, "Too many open files"); nothing else.
  virtual std::optional<std::string> NoJobFile(bool /*serial*/, int /*port*/) {
    return std::nullopt;
  }
  // Waits at most `ms` milliseconds for the port to take some of what it
  // holds, when it holds all it may (after EndOutput: for a command to have
  // its job), and tells what happened; it never asks anything.
  virtual PortWait WaitForRoom(bool /*serial*/, int /*port*/, int /*ms*/) {
    return PortWait::Ready;
  }
  // The same, until the port holds nothing.
  virtual PortWait WaitUntilEmpty(bool /*serial*/, int /*port*/, int /*ms*/) {
    return PortWait::Ready;
  }
  // The job's bytes are complete: a device or file is closed; a command port
  // starts its command now, with the whole job as its standard input.
  virtual void EndOutput(bool /*serial*/, int /*port*/) {}
  // How the port's command stands after waiting at most `ms` milliseconds for
  // its end (and the end of all it started); nothing when the port is no
  // command (or none was started).
  virtual std::optional<CommandEnd> CommandState(bool /*serial*/, int /*port*/, int /*ms*/) {
    return std::nullopt;
  }
  // Ends the port's command and all it started (SIGTERM, then SIGKILL).
  virtual void StopCommand(bool /*serial*/, int /*port*/) {}
  // The job is over: every destination closed, a command still running
  // stopped, a job never handed to its command dropped. The next job opens
  // its destination afresh.
  virtual void EndJob() = 0;
};

// The ports the program prints on; the system's unless a test set others.
PrinterPorts& CurrentPrinterPorts();
void SetPrinterPorts(PrinterPorts* ports);  // nullptr: the system's again

// The setting of LPTn+1 (serial false) or COMn+1 (serial true); nothing when
// it is unset or empty.
std::optional<std::string> PortSetting(bool serial, int port);
// Where LPTn+1 (serial false) or COMn+1 (serial true) goes: its setting, or
// the default device.
std::string PortDestination(bool serial, int port);

}  // namespace festra
