// Where a printer port's bytes go, one type a kind: a plain file, a FIFO, a
// parallel printer, a serial line, or a command (command_destination.h). Each
// takes characters without ever waiting: what its descriptor does not take at
// once is held, and it reports itself busy until that has gone.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/printer/printer_port.h"

namespace festra {

// The kernel's parallel status register as the printer status byte: busy and
// acknowledge come inverted, the error line is active low.
std::uint8_t PrinterStatusFromLp(int lpStatus);

// Raw output with the rate, parity, data bits and stop bits of a serial
// initialisation byte; false when the rate cannot be set.
bool LineSettingsFromInit(std::uint8_t init, termios& t);

class Destination {
 public:
  virtual ~Destination();
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  // Takes one character; false when it could not be accepted (then it is not held).
  virtual bool Put(std::uint8_t ch);
  // The printer status the parallel services read.
  virtual std::uint8_t LptStatus();
  // The printer status of a character that was not accepted.
  virtual std::uint8_t LptRefusal() { return LptIoError; }
  // Sets the line up from a serial initialisation byte; its line and modem status.
  virtual SerialStatus ComInit(std::uint8_t init);
  // Waits at most `ms` for room (while it holds less than a busy port does,
  // at once).
  virtual PortWait WaitForRoom(int ms);
  // Waits at most `ms` for it to hold nothing.
  virtual PortWait WaitUntilEmpty(int ms);
  // The job's bytes are complete: a device or file is closed, a command starts.
  virtual void EndOutput();
  // Whether it is still open for the job's bytes.
  bool Open() const { return fd_ >= 0; }
  virtual std::optional<CommandEnd> CommandState(int /*ms*/) { return std::nullopt; }
  virtual void StopCommand() {}
  // At the end of the job: what goes without waiting is written.
  void PushHeld();

 protected:
  explicit Destination(int fd) : fd_(fd) {}
  // Writes what is held as far as it goes without waiting; false when a write
  // failed (error_ tells why).
  bool Push();
  // A write found no room: false when that is a failure of its own (error_ set).
  virtual bool RoomRefused() { return true; }
  // How many bytes the far end has not taken yet; -1 when it cannot tell.
  virtual int Queued() { return -1; }
  // Whether it is still taking what it was given, though nothing else shows it.
  virtual bool Carrying() { return false; }
  // `n` bytes were written.
  virtual void Wrote(std::size_t /*n*/) {}
  // Waits at most `ms` for room to write.
  virtual void Pause(int ms);
  // Waits for it to hold at most `most` bytes.
  PortWait WaitUntilHolding(std::size_t most, int ms);

  int fd_;
  std::string pending_;  // accepted bytes not yet written
  int error_ = 0;        // why the last write failed
  bool took_ = false;    // bytes were written since the last look
  int lastQueued_ = -1;  // what the far end held then
};

// A plain file, or a device that is none of the kinds below.
class FileDestination : public Destination {
 public:
  explicit FileDestination(int fd) : Destination(fd) {}
};

// A FIFO: what its reader has taken shows in what the pipe still holds.
class FifoDestination : public Destination {
 public:
  explicit FifoDestination(int fd) : Destination(fd) {}

 protected:
  int Queued() override;
};

// A parallel printer (/dev/lpN): its status register is the printer status,
// and a printer out of paper or off line does not come back by waiting.
class ParallelDestination : public Destination {
 public:
  explicit ParallelDestination(int fd) : Destination(fd) {}
  std::uint8_t LptStatus() override;
  std::uint8_t LptRefusal() override;

 protected:
  bool RoomRefused() override;
  void Pause(int ms) override;
};

// A serial line (a terminal device): set up from the initialisation byte,
// its output queue counted by the driver. A line whose driver counts nothing
// (a pseudo-terminal always says 0, and frees room only a page at a time) is
// judged by its speed instead: until what was written could have gone at its
// rate, it is still carrying it.
class SerialDestination : public Destination {
 public:
  explicit SerialDestination(int fd);
  SerialStatus ComInit(std::uint8_t init) override;

 protected:
  int Queued() override;
  bool Carrying() override;
  void Wrote(std::size_t n) override;

 private:
  using Clock = std::chrono::steady_clock;
  // What of the bytes written the line's rate has not yet carried, now.
  double Uncarried(Clock::time_point now) const;
  double bytesPerSecond_ = 0;  // 0: its speed is not known
  double uncarried_ = 0;       // as of `since_`
  Clock::time_point since_{};
};

// The characters a second a line carries at its speed, start, data, parity
// and stop bits included; 0 for a speed not known.
double LineBytesPerSecond(const termios& t);

// Why a port could not be opened.
struct OpenFailure {
  bool Missing = false;    // a device that is not there
  bool NoJobFile = false;  // a command port for which no job file could be made
  int Error = 0;           // what the system said
};

// Opens LPTn+1 (serial false) or COMn+1 (serial true) where its setting
// says; nothing, and why in `failure`, when it cannot be opened.
std::unique_ptr<Destination> OpenDestination(bool serial, int port, OpenFailure& failure);

}  // namespace festra
