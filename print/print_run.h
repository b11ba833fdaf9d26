// One print job after "Begin Printing", as a state machine with no screen:
// the port is checked, the lines of the job's byte stream (print_stream.h)
// go to the port a byte at a time, its waits are sat out, and after the last
// line everything held goes out, a command port's command starts on the
// whole job and is waited for. Each phase is a state of its own; Step takes
// one. Whatever needs the user (the progress, a question, a notice) goes to
// a PrintUser: the dialogs draw and ask, and a test answers from a script.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/keys.h"
#include "platform/printer/printer_port.h"
#include "print/stream/print_stream.h"
#include "print/printer_files.h"

namespace festra {

enum class PrintPhase {
  CheckPort,       // the port is looked at: no device, no job file, a serial line not ready
  WaitLptReady,    // a parallel port's status is read until it is ready
  PortReady,       // printing may start: the job's text is awaited (Begin)
  NextLine,        // the next line is made and shown; after the last one, Spool
  MoveBytes,       // the line's bytes go to the port, each until it is accepted
  WaitForRoom,     // the port holds all it may: waiting for it to take some
  Spool,           // after the last line: waiting until the port holds nothing
  EndOutput,       // the job's output ends: a command port's command starts on it
  HandOver,        // waiting while the command reads its job
  WaitForCommand,  // the command has its job: waiting for its end (Esc stops it)
  Ask,             // a question is put to the user; the answer picks the next phase
  NotStarted,      // ended before the first line: the port check
  Finished,        // every line taken, and a print command ended well
  Aborted,         // the user ended it, or stopped waiting for the command
  Failed,          // the print command failed; the user has been told how
};

// How a print job went.
enum class PrintOutcome {
  NotStarted,  // refused before the first line: the dialog, the port check
  Finished,
  Aborted,
  Failed,
};

// The questions a print job puts.
enum class PrintQuestion {
  PrinterNotResponding,  // the port takes nothing: any key tries again, Esc gives up
  AbortPrintJob,         // a key was pressed: Yes ends the job
};

// What a print job needs from whoever runs it: it shows, asks and tells
// through these, and decides nothing here.
class PrintUser {
 public:
  virtual ~PrintUser() = default;
  // The page and line of the line about to be sent.
  virtual void ShowProgress(std::uint16_t page, std::uint16_t line) = 0;
  // The job has gone to the print command, which is still at work.
  virtual void ShowWaitingForCommand() = 0;
  virtual bool KeyWaiting() = 0;
  // Takes the waiting key.
  virtual KeyCode TakeKey() = 0;
  // "Printer not responding": the key that answered it.
  virtual KeyCode AskPrinterNotResponding() = 0;
  // Takes the waiting key and asks whether to abort; true for Yes.
  virtual bool AskAbortPrintJob() = 0;
  // Notices: each ends the job.
  virtual void TellDeviceMissing(bool serial, int port) = 0;
  // No file could be made for a command port's job, and why.
  virtual void TellNoJobFile(const std::string& reason) = 0;
  virtual void TellSerialNotReady(int com) = 0;
  virtual void TellCommandFailed(const CommandEnd& end) = 0;
  virtual void TellCommandStopped() = 0;
};

class PrintRun {
 public:
  // A job on the port of `settings`; the settings and codes are copied.
  PrintRun(PrinterPorts& ports, PrintUser& user, const PrinterSettings& settings,
           const PrinterCodes& codes);

  PrintPhase Phase() const { return phase_; }
  // The question being asked in the Ask phase.
  PrintQuestion Question() const { return question_; }
  // Esc once the user gave up (the job's abort key), else 0 or the last key
  // that answered a question.
  KeyCode AbortKey() const { return abortKey_; }
  bool Ended() const;
  // How it ended (NotStarted while it runs).
  PrintOutcome Outcome() const;

  // Does what the phase says and moves on; the new phase.
  PrintPhase Step();
  // Steps while the phase is not `until` and the job has not ended.
  PrintPhase RunUntil(PrintPhase until);
  // Steps to the end (in PortReady without a text, with none).
  PrintOutcome Run();

  // In PortReady: the text to print, which must outlive the run.
  void Begin(std::span<const std::uint8_t> text);
  // Sends these bytes alone, as the lines are sent (each until accepted or
  // the user gives up), and asks nothing after them; true when all went.
  bool SendBytes(std::string_view bytes);

 private:
  void StepCheckPort();
  void StepWaitLptReady();
  void StepNextLine();
  void StepMoveBytes();
  void StepWait();
  void StepEndOutput();
  void StepWaitForCommand();
  void StepAsk();
  // The port was waited for and said `wait`: the next phase.
  void Waited(PortWait wait);
  // The command has its job and, after `end`, has ended or still runs.
  void CommandLooked(const CommandEnd& end);
  void Ask(PrintQuestion question, PrintPhase resume);
  bool Accepted(std::uint8_t ch);

  using Clock = std::chrono::steady_clock;

  PrinterPorts& ports_;
  PrintUser& user_;
  PrinterSettings settings_;
  PrinterCodes codes_;
  bool serial_ = false;
  int port_ = 0;  // 0 to 3 within its kind

  PrintPhase phase_ = PrintPhase::CheckPort;
  PrintQuestion question_ = PrintQuestion::PrinterNotResponding;
  PrintPhase resume_ = PrintPhase::CheckPort;  // where an answer that goes on leads
  KeyCode abortKey_ = 0;
  std::optional<PrintStream> stream_;
  std::string bytes_;          // the line being sent ...
  std::size_t sent_ = 0;       // ... and how much of it has been accepted
  bool lineOnly_ = false;      // SendBytes: no lines after it
  bool roomSeen_ = false;      // the next byte is offered without a wait first
  Clock::time_point since_{};  // since when the port has taken nothing
};

// How long a busy port may take nothing before the user is asked what to do.
void SetPortPatience(std::chrono::milliseconds patience);
std::chrono::milliseconds PortPatience();

}  // namespace festra
