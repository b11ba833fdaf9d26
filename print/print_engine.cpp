#include "print/print_engine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/printer_port.h"
#include "platform/program_stop.h"
#include "print/print_options_dialog.h"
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

}  // namespace

void PrintFile(std::string_view fileName) {
  const std::string name(fileName.substr(0, std::min(fileName.size(), FileNameMax)));
  if (!FileExists(name)) {
    ShowMessage("Unable to find " + name);
    return;
  }
  if (!PrintOptionsDialog()) return;
  SendFileToPrinter(name);
}

void SendFileToPrinter(std::string_view fileName) {
  const std::string name(fileName.substr(0, std::min(fileName.size(), FileNameMax)));
  PortJob portJob;
  if (!CheckPortReady()) return;

  ScreenGuard screen;
  PrintJobState job;
  const ProgressBox box = DrawProgressBox(name);
  PresentScreen();

  std::vector<std::uint8_t> bytes;
  if (const auto err = ReadFileBytes(name, bytes)) RuntimeErrorStop(err);
  const std::vector<std::string> lines = SplitLines(bytes);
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
    SendLine(out, job.AbortKey);
    if (KeyWaiting()) AskAbortPrint(job.AbortKey);
  }
  screen.Restore();
  PresentScreen();
}

void SendLine(std::string_view line, KeyCode& abortKey) {
  const PrinterSettings& settings = CurrentPrinterSettings;
  std::string out = settings.ExtendedLines == 0 ? TranslateLineChars(line) : std::string(line);
  out = TrimRight(out) + "\r\n";
  if (out.size() > ShortStringMax) out.resize(ShortStringMax);
  for (const char c : out) {
    while (!Accepted(settings.Port, static_cast<std::uint8_t>(c))) {
      ShowIoError(DosPrinterNotResponding, abortKey);
      if (abortKey == KeyEsc) return;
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

}  // namespace festra
