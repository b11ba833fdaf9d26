#include "print/dialogs/print_engine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_exists.h"
#include "platform/os/program_stop.h"
#include "platform/printer/printer_port.h"
#include "print/dialogs/print_options_dialog.h"
#include "print/dialogs/print_progress_box.h"
#include "print/stream/print_stream.h"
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
std::string MissingDeviceText(bool serial, int port) {
  const std::string name = PortName(static_cast<std::uint8_t>((serial ? PortCom1 : 0) + port));
  std::string path = PortDestination(serial, port);
  const std::string tail = " for " + name + ". Set FESTRA_" + name + "!";
  const std::size_t room = MessageMax - tail.size() - std::string("No device ").size();
  if (path.size() > room) path = "..." + path.substr(path.size() - (room - 3));
  return "No device " + path + tail;
}

// What a print job shows and asks, on the screen; the progress box once
// it has been drawn.
class ScreenPrintUser : public PrintUser {
 public:
  void ShowProgress(std::uint16_t page, std::uint16_t line) override {
    if (box_) festra::ShowProgress(*box_, page, line);
  }
  void ShowWaitingForCommand() override {
    if (box_) festra::ShowWaitingForCommand(*box_);
  }
  bool KeyWaiting() override { return festra::KeyWaiting(); }
  KeyCode TakeKey() override { return GetKey(); }
  KeyCode AskPrinterNotResponding() override {
    KeyCode key = 0;
    ShowIoError(DosPrinterNotResponding, key);
    return key;
  }
  bool AskAbortPrintJob() override {
    GetKey();
    return AskYesNo("Abort Print Job?", false);
  }
  void TellDeviceMissing(bool serial, int port) override {
    ShowMessage(MissingDeviceText(serial, port));
  }
  void TellNoJobFile(const std::string& reason) override {
    std::string text = "No file for the print job: " + reason;
    if (text.size() > MessageMax) text.resize(MessageMax);
    ShowMessage(text);
  }
  void TellSerialNotReady(int com) override {
    ShowMessage(PortName(static_cast<std::uint8_t>(PortCom1 + com)) + " not ready. Please check!");
  }
  void TellCommandFailed(const CommandEnd& end) override { ShowMessage(CommandFailureText(end)); }
  void TellCommandStopped() override { ShowMessage("Print command stopped. Job not finished!"); }

  std::optional<ProgressBox> box_;
};

// The port check, the progress box and the lines of the file; `given` holds
// bytes already read, else the file is read once the box shows.
PrintOutcome SendToPrinter(std::string_view fileName, const std::vector<std::uint8_t>* given) {
  const std::string name(fileName.substr(0, std::min(fileName.size(), FileNameMax)));
  PortJob portJob;
  ScreenPrintUser user;
  PrintRun run(CurrentPrinterPorts(), user, CurrentPrinterSettings, CurrentPrinterCodes);
  if (run.RunUntil(PrintPhase::PortReady) != PrintPhase::PortReady) return run.Outcome();

  ScreenGuard screen;
  user.box_ = DrawProgressBox(name);
  std::vector<std::uint8_t> read;
  if (given == nullptr) {
    if (const auto err = ReadFileBytes(name, read)) RuntimeErrorStop(err, name);
  }
  run.Begin(given != nullptr ? *given : read);
  const PrintOutcome outcome = run.Run();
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
  ScreenPrintUser user;
  PrintRun run(CurrentPrinterPorts(), user, CurrentPrinterSettings, CurrentPrinterCodes);
  run.SendBytes(LineForPort(line, CurrentPrinterSettings));
  if (run.AbortKey() != 0) abortKey = run.AbortKey();
}

bool CheckPortReady() {
  ScreenPrintUser user;
  PrintRun run(CurrentPrinterPorts(), user, CurrentPrinterSettings, CurrentPrinterCodes);
  return run.RunUntil(PrintPhase::PortReady) == PrintPhase::PortReady;
}

}  // namespace festra
