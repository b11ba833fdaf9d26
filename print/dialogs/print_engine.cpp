#include "print/dialogs/print_engine.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "platform/dos_file.h"
#include "platform/printer_port.h"
#include "platform/program_stop.h"
#include "print/dialogs/print_options_dialog.h"
#include "print/printer_code_expansion.h"
#include "print/printer_files.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/key_help.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "tui/screen_guard.h"
#include "util/file_exists.h"
#include "util/num2str.h"
#include "util/strings.h"

namespace festra {

namespace {

constexpr std::size_t FileNameMax = 80;
// The widest title whose box and shadow stay on the screen.
constexpr int TitleMax = 74;
constexpr int TitleMin = 25;
// The widest text whose message box and shadow stay on the screen.
constexpr std::size_t MessageMax = 71;
// How often a busy port or a running command is looked at between keys.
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
// gets the whole job and a piped command its end of input.
struct PortJob {
  ~PortJob() { CurrentPrinterPorts().EndJob(); }
};

struct ProgressBox {
  int Left = 0;
  int Width = 0;
};

ProgressBox DrawProgressBox(std::string_view fileName) {
  std::string title = "Printing " + std::string(fileName);
  if (title.size() > TitleMax) title.resize(TitleMax);
  ProgressBox box;
  box.Width = std::max(static_cast<int>(title.size()), TitleMin);
  box.Left = 40 - (box.Width + 4 + 1) / 2;
  DrawMenuBox(box.Left, 8, box.Left + box.Width + 3, 15, ColourScheme.KeyHelpText, 0, true);
  WriteAt(box.Left + 2, 9, box.Width, CenterText(title, box.Width), ColourScheme.DialogText);
  WriteAt(box.Left + 2, 12, box.Width, CenterText("--PLEASE WAIT--", box.Width),
          ColourScheme.KeyHelpText | BlinkAttribute);
  ShowKeyHelp({{.Col = 27, .Row = 14, .Key = "<ANY KEY>", .Text = "Abort Print Job"}});
  return box;
}

void ShowProgress(const ProgressBox& box, const PrintJobState& job) {
  const std::string text =
      "Page: " + Num2Str<DataUInt16>(job.Page) + "  Line: " + Num2Str<DataUInt16>(job.Line);
  WriteAt(box.Left + 2, 11, box.Width, CenterText(text, box.Width), ColourScheme.KeyHelpText);
  PresentScreen();
}

void DrawWaitingForCommand(const ProgressBox& box) {
  WriteAt(box.Left + 2, 12, box.Width, CenterText("Waiting for print command", box.Width),
          ColourScheme.KeyHelpText | BlinkAttribute);
  ClearKeyHelp(box.Left + 2, 14, box.Width, 1);
  const int keyCol = box.Left + 2 + (box.Width - 18) / 2;  // "<ESC> Stop Waiting" centred
  ShowKeyHelp({{.Col = keyCol, .Row = 14, .Key = "<ESC>", .Text = "Stop Waiting"}});
  PresentScreen();
}

// "Print failed (exit 1): lp: ..." cut to fit the message box.
std::string CommandFailureText(const CommandEnd& end) {
  std::string text = "Print failed (";
  text += end.state == CommandEnd::State::Signalled ? "signal " : "exit ";
  text += std::to_string(end.Code) + ")";
  // The command writes in the terminal's UTF-8; the screen shows code page 437.
  if (!end.FirstLine.empty()) text += ": " + Utf8ToCp437(end.FirstLine);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  if (text.size() > MessageMax) text.resize(MessageMax);
  return text;
}

// When the port's command has ended with an error, tells how and marks the
// job failed (it ends before the next character).
bool CommandFailed(PrintJobState& job) {
  const PortRef port = ChosenPort();
  const auto end = CurrentPrinterPorts().CommandState(port.Serial, port.Number, 0);
  if (!end || end->Running() || !end->Failed()) return false;
  ShowMessage(CommandFailureText(*end));
  job.Failed = true;
  job.AbortKey = KeyEsc;
  return true;
}

// Waits while the port takes nothing (with `all`, until it holds nothing),
// reading the keys meanwhile: any key offers to abort, and after the port's
// patience the printer error asks whether to go on. False when the job ends.
bool WaitForPort(PrintJobState& job, bool all) {
  PrinterPorts& ports = CurrentPrinterPorts();
  const PortRef port = ChosenPort();
  auto since = Clock::now();
  for (;;) {
    const PortFlow flow = ports.Flow(port.Serial, port.Number, all);
    if (flow == PortFlow::Ready) return true;
    if (flow == PortFlow::Failed) {
      if (CommandFailed(job)) return false;
      ShowIoError(DosPrinterNotResponding, job.AbortKey);
      if (job.AbortKey == KeyEsc) return false;
      since = Clock::now();
      continue;
    }
    if (KeyWaiting()) {
      AskAbortPrint(job.AbortKey);
      if (job.AbortKey == KeyEsc) return false;
      since = Clock::now();
      continue;
    }
    if (Clock::now() - since >= portPatience) {
      ShowIoError(DosPrinterNotResponding, job.AbortKey);
      if (job.AbortKey == KeyEsc) return false;
      since = Clock::now();
      continue;
    }
    ports.WaitFlow(port.Serial, port.Number, PollMs);
  }
}

// After the last line: everything held goes out, the port's output ends and
// its command, if any, is waited for, with Esc to stop waiting.
PrintOutcome FinishJob(const ProgressBox& box, PrintJobState& job) {
  if (!WaitForPort(job, true)) return job.Failed ? PrintOutcome::Failed : PrintOutcome::Aborted;
  PrinterPorts& ports = CurrentPrinterPorts();
  const PortRef port = ChosenPort();
  ports.EndOutput(port.Serial, port.Number);
  auto end = ports.CommandState(port.Serial, port.Number, CommandQuietMs);
  if (!end) return PrintOutcome::Finished;
  if (end->Running()) {
    DrawWaitingForCommand(box);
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

// The lines of a text file: each ends at LF, its text at the first CR or LF,
// and only the first 255 characters of a line are kept. A last line without a
// line end counts.
std::vector<std::string> SplitLines(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const std::size_t keep = std::min(end - pos, ShortStringMax);
    lines.emplace_back(reinterpret_cast<const char*>(bytes.data() + pos), keep);
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    pos = end + 1;
  }
  return lines;
}

bool Accepted(std::uint8_t port, std::uint8_t ch) {
  PrinterPorts& ports = CurrentPrinterPorts();
  if (IsComPort(port)) {
    const std::uint8_t status = ports.ComSendChar(port - PortCom1, ch);
    return (status & 0x9E) != 0x9E;
  }
  const std::uint8_t status = ports.LptPrintChar(port, ch);
  return status != 0x00 && status != LptIoError && status != LptOutOfPaper;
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
  PresentScreen();

  std::vector<std::uint8_t> read;
  if (given == nullptr) {
    if (const auto err = ReadFileBytes(name, read)) RuntimeErrorStop(err);
  }
  const std::vector<std::string> lines = SplitLines(given != nullptr ? *given : read);
  const PrinterSettings& settings = CurrentPrinterSettings;
  for (std::size_t i = 0; i < lines.size() && job.AbortKey != KeyEsc; ++i) {
    std::string out = ExpandPrinterCodes(lines[i], CurrentPrinterCodes, job.PageBreakPending);
    ++job.Line;
    ShowProgress(box, job);
    if (job.PageBreakPending) {
      ++job.Page;
      job.Line = 0;
      job.PageBreakPending = false;
    } else if (job.Line >= settings.LinesPerPage) {
      ++job.Page;
      job.Line = 0;
      out += CurrentPrinterCodes.Entry(CodeFormFeed);
      if (out.size() > ShortStringMax) out.resize(ShortStringMax);
    }
    SendLine(out, job);
    if (job.AbortKey != KeyEsc && KeyWaiting()) AskAbortPrint(job.AbortKey);
  }
  PrintOutcome outcome = PrintOutcome::Aborted;
  if (job.Failed)
    outcome = PrintOutcome::Failed;
  else if (job.AbortKey != KeyEsc)
    outcome = FinishJob(box, job);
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
  SendLine(line, job);
  abortKey = job.AbortKey;
}

void SendLine(std::string_view line, PrintJobState& job) {
  const PrinterSettings& settings = CurrentPrinterSettings;
  std::string out = settings.ExtendedLines == 0 ? TranslateLineChars(line) : std::string(line);
  out = TrimRight(out) + "\r\n";
  if (out.size() > ShortStringMax) out.resize(ShortStringMax);
  for (const char c : out) {
    if (!WaitForPort(job, false)) return;
    while (!Accepted(settings.Port, static_cast<std::uint8_t>(c))) {
      if (CommandFailed(job)) return;
      ShowIoError(DosPrinterNotResponding, job.AbortKey);
      if (job.AbortKey == KeyEsc) return;
    }
  }
}

bool CheckPortReady() {
  const PrinterSettings& settings = CurrentPrinterSettings;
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
    const std::uint8_t status = CurrentPrinterPorts().LptReadStatus(port);
    if ((status & (LptNotBusy | LptSelected)) == (LptNotBusy | LptSelected)) return true;
    ShowIoError(DosPrinterNotResponding, abortKey);
    if (abortKey == KeyEsc) return false;
  }
}

std::uint8_t SerialInitByte(std::uint8_t baudRate, std::uint8_t parity, std::uint8_t dataBits,
                            std::uint8_t stopBits) {
  // A Printer.Dft written elsewhere may leave these unset.
  PrinterSettings values;
  values.BaudRate = baudRate;
  values.Parity = parity;
  values.DataBits = dataBits;
  values.StopBits = stopBits;
  ApplySerialDefaults(values);
  static constexpr std::uint8_t ParityBits[] = {0x00, 0x01, 0x03};  // None, Odd, Even
  return static_cast<std::uint8_t>((values.BaudRate - 1) << 5 | ParityBits[values.Parity - 1] << 3 |
                                   (values.StopBits == 2 ? 0x04 : 0x00) | (values.DataBits - 1));
}

bool InitSerialPort(int com, std::uint8_t baudRate, std::uint8_t parity, std::uint8_t dataBits,
                    std::uint8_t stopBits) {
  const SerialStatus status =
      CurrentPrinterPorts().ComInit(com, SerialInitByte(baudRate, parity, dataBits, stopBits));
  return (status.Line & (ComTimeOut | ComShiftEmpty)) != 0 && (status.Modem & ComDataSetReady) != 0;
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
