#include "print/dialogs/print_engine.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_exists.h"
#include "platform/os/program_stop.h"
#include "platform/printer/printer_port.h"
#include "print/dialogs/print_options_dialog.h"
#include "print/dialogs/print_progress_box.h"
#include "print/port_rules.h"
#include "print/print_stream.h"
#include "print/printer_files.h"
#include "tui/input.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "tui/screen_guard.h"

namespace festra {

namespace {

constexpr std::size_t FileNameMax = 80;
// The widest text whose message box and shadow stay on the screen.
constexpr std::size_t MessageMax = 71;
// How long the port is waited for between looks at the keys.
constexpr int PollMs = 50;
// How long a command may take to end before the box that waits for it shows.
constexpr int CommandQuietMs = 250;

using Clock = std::chrono::steady_clock;
std::chrono::milliseconds portPatience{10000};

struct PortRef {
  bool Serial = false;
  int Number = 0;  // 0 to 3 within its kind
};

PortRef ChosenPort() {
  const std::uint8_t port = CurrentPrinterSettings.Port;
  if (IsComPort(port)) return {true, port - PortCom1};
  return {false, port};
}

// The port is closed when the job is over, however it ends, so that a file
// gets the whole job, and a job never handed to its command is dropped.
struct PortJob {
  ~PortJob() { CurrentPrinterPorts().EndJob(); }
};

// "Print failed (exit 1): lp: ..." cut to fit the message box.
std::string CommandFailureText(const CommandEnd& end) {
  std::string text = "Print failed (";
  text += end.state == CommandEnd::State::Signalled ? "signal " : "exit ";
  text += std::to_string(end.Code) + ")";
  if (!end.FirstLine.empty()) text += ": " + end.FirstLine;
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  if (text.size() > MessageMax) text.resize(MessageMax);
  return text;
}

// "No device /dev/lp0 for LPT1. Set FESTRA_LPT1!", the path shortened from
// its start to fit the message box.
std::string MissingDeviceText(const PortRef& port) {
  const std::string name = PortName(CurrentPrinterSettings.Port);
  std::string path = PortDestination(port.Serial, port.Number);
  const std::string tail = " for " + name + ". Set FESTRA_" + name + "!";
  const std::size_t room = MessageMax - tail.size() - std::string("No device ").size();
  if (path.size() > room) path = "..." + path.substr(path.size() - (room - 3));
  return "No device " + path + tail;
}

// Tells how the port's command failed and ends the job.
void TellCommandFailure(PrintJobState& job) {
  const PortRef port = ChosenPort();
  const auto end = CurrentPrinterPorts().CommandState(port.Serial, port.Number, 0);
  if (end) ShowMessage(CommandFailureText(*end));
  job.Failed = true;
  job.AbortKey = KeyEsc;
}

// Waits while the port holds what it has not taken (with `all`: until it
// holds nothing, and a command has its job), reading the keys meanwhile: any
// key offers to abort; a port that took nothing for its patience, or could
// not write, brings up the printer error. False when the job ends.
bool WaitForPort(PrintJobState& job, bool all) {
  PrinterPorts& ports = CurrentPrinterPorts();
  const PortRef port = ChosenPort();
  auto since = Clock::now();
  for (;;) {
    const PortWait wait = ports.Wait(port.Serial, port.Number, all, PollMs);
    switch (wait) {
      case PortWait::Ready:
      case PortWait::CommandRunning:
        return true;
      case PortWait::CommandFailed:
        TellCommandFailure(job);
        return false;
      case PortWait::Refused:
        ShowIoError(DosPrinterNotResponding, job.AbortKey);
        if (job.AbortKey == KeyEsc) return false;
        since = Clock::now();
        continue;
      case PortWait::Moving:  // a port that takes anything is responding
        since = Clock::now();
        break;
      case PortWait::Stalled:
        break;
    }
    if (KeyWaiting()) {
      AskAbortPrint(job.AbortKey);
      if (job.AbortKey == KeyEsc) return false;
      since = Clock::now();
    } else if (wait == PortWait::Stalled && Clock::now() - since >= portPatience) {
      ShowIoError(DosPrinterNotResponding, job.AbortKey);
      if (job.AbortKey == KeyEsc) return false;
      since = Clock::now();
    }
  }
}

bool Accepted(std::uint8_t port, std::uint8_t ch) {
  PrinterPorts& ports = CurrentPrinterPorts();
  if (IsComPort(port)) return ComAccepted(ports.ComSendChar(port - PortCom1, ch));
  return LptAccepted(ports.LptPrintChar(port, ch));
}

// Sends the bytes one by one, each until it is accepted or the user gives up.
void SendBytes(std::string_view bytes, PrintJobState& job) {
  const std::uint8_t port = CurrentPrinterSettings.Port;
  for (const char c : bytes) {
    if (!WaitForPort(job, false)) return;
    while (!Accepted(port, static_cast<std::uint8_t>(c))) {
      ShowIoError(DosPrinterNotResponding, job.AbortKey);
      if (job.AbortKey == KeyEsc) return;
    }
  }
}

PrintOutcome Ended(const PrintJobState& job) {
  return job.Failed ? PrintOutcome::Failed : PrintOutcome::Aborted;
}

// After the last line: everything held goes out and the port's output ends;
// a command port's command starts on the whole job and is waited for while
// it reads it, then, with Esc to stop waiting, until it ends.
PrintOutcome FinishJob(const ProgressBox& box, PrintJobState& job) {
  if (!WaitForPort(job, true)) return Ended(job);
  PrinterPorts& ports = CurrentPrinterPorts();
  const PortRef port = ChosenPort();
  ports.EndOutput(port.Serial, port.Number);
  if (!WaitForPort(job, true)) return Ended(job);
  auto end = ports.CommandState(port.Serial, port.Number, CommandQuietMs);
  if (!end) return PrintOutcome::Finished;
  if (end->Running()) {
    ShowWaitingForCommand(box);
    while (end->Running()) {
      if (KeyWaiting() && GetKey() == KeyEsc) {
        ports.StopCommand(port.Serial, port.Number);
        ShowMessage("Print command stopped. Job not finished!");
        return PrintOutcome::Aborted;
      }
      end = ports.CommandState(port.Serial, port.Number, PollMs);
    }
  }
  if (!end->Failed()) return PrintOutcome::Finished;
  ShowMessage(CommandFailureText(*end));
  job.Failed = true;
  return PrintOutcome::Failed;
}

// The port check, the progress box and the lines of the file; `given` holds
// bytes already read, else the file is read once the box shows.
PrintOutcome SendToPrinter(std::string_view fileName, const std::vector<std::uint8_t>* given) {
  const std::string name(fileName.substr(0, std::min(fileName.size(), FileNameMax)));
  PortJob portJob;
  if (!CheckPortReady()) return PrintOutcome::NotStarted;

  ScreenGuard screen;
  PrintJobState job;
  const ProgressBox box = DrawProgressBox(name);

  std::vector<std::uint8_t> read;
  if (given == nullptr) {
    if (const auto err = ReadFileBytes(name, read)) RuntimeErrorStop(err);
  }
  PrintStream stream(given != nullptr ? *given : read, CurrentPrinterSettings, CurrentPrinterCodes);
  PrintStep step;
  while (job.AbortKey != KeyEsc && stream.Next(step)) {
    ShowProgress(box, step.Page, step.Line);
    SendBytes(step.Bytes, job);
    if (job.AbortKey != KeyEsc && KeyWaiting()) AskAbortPrint(job.AbortKey);
  }
  const PrintOutcome outcome = job.AbortKey == KeyEsc ? Ended(job) : FinishJob(box, job);
  screen.Restore();
  PresentScreen();
  return outcome;
}

}  // namespace

PrintOutcome PrintFile(std::string_view fileName) {
  const std::string name(fileName.substr(0, std::min(fileName.size(), FileNameMax)));
  if (!FileExists(name)) {
    ShowMessage("Unable to find " + name);
    return PrintOutcome::NotStarted;
  }
  if (!PrintOptionsDialog()) return PrintOutcome::NotStarted;
  return SendFileToPrinter(name);
}

PrintOutcome PrintFileBytes(std::string_view fileName, const std::vector<std::uint8_t>& bytes) {
  if (!PrintOptionsDialog()) return PrintOutcome::NotStarted;
  return SendBytesToPrinter(fileName, bytes);
}

PrintOutcome SendFileToPrinter(std::string_view fileName) {
  return SendToPrinter(fileName, nullptr);
}

PrintOutcome SendBytesToPrinter(std::string_view fileName, const std::vector<std::uint8_t>& bytes) {
  return SendToPrinter(fileName, &bytes);
}

void SendLine(std::string_view line, KeyCode& abortKey) {
  PrintJobState job;
  job.AbortKey = abortKey;
  SendBytes(LineForPort(line, CurrentPrinterSettings), job);
  abortKey = job.AbortKey;
}

bool CheckPortReady() {
  const PrinterSettings& settings = CurrentPrinterSettings;
  const PortRef port = ChosenPort();
  if (CurrentPrinterPorts().DeviceMissing(port.Serial, port.Number)) {
    ShowMessage(MissingDeviceText(port));
    return false;
  }
  if (IsComPort(settings.Port)) {
    if (!InitSerialPort(settings.Port - PortCom1, settings.BaudRate, settings.Parity,
                        settings.DataBits, settings.StopBits)) {
      ShowMessage(PortName(settings.Port) + " not ready. Please check!");
      return false;
    }
    return true;
  }
  KeyCode key = 0;
  return WaitLptReady(key);
}

bool WaitLptReady(KeyCode& abortKey) {
  const int port = CurrentPrinterSettings.Port;
  for (;;) {
    if (LptReady(CurrentPrinterPorts().LptReadStatus(port))) return true;
    ShowIoError(DosPrinterNotResponding, abortKey);
    if (abortKey == KeyEsc) return false;
  }
}

bool InitSerialPort(int com, std::uint8_t baudRate, std::uint8_t parity, std::uint8_t dataBits,
                    std::uint8_t stopBits) {
  return SerialReady(
      CurrentPrinterPorts().ComInit(com, SerialInitByte(baudRate, parity, dataBits, stopBits)));
}

void AskAbortPrint(KeyCode& abortKey) {
  GetKey();
  abortKey = AskYesNo("Abort Print Job?", false) ? KeyEsc : 0;
}

void SetPortPatience(std::chrono::milliseconds patience) {
  portPatience = patience;
}

std::chrono::milliseconds PortPatience() {
  return portPatience;
}

}  // namespace festra
