#include "print/print_run.h"

#include "print/port_rules.h"

namespace festra {

namespace {

// How long the port is waited for between looks at the keys.
constexpr int PollMs = 50;
// How long a command may take to end before the box that waits for it shows.
constexpr int CommandQuietMs = 250;

std::chrono::milliseconds portPatience{10000};

}  // namespace

PrintRun::PrintRun(PrinterPorts& ports, PrintUser& user, const PrinterSettings& settings,
                   const PrinterCodes& codes)
    : ports_(ports), user_(user), settings_(settings), codes_(codes) {
  serial_ = IsComPort(settings_.Port);
  port_ = serial_ ? settings_.Port - PortCom1 : settings_.Port;
}

bool PrintRun::Ended() const {
  switch (phase_) {
    case PrintPhase::NotStarted:
    case PrintPhase::Finished:
    case PrintPhase::Aborted:
    case PrintPhase::Failed:
      return true;
    default:
      return false;
  }
}

PrintOutcome PrintRun::Outcome() const {
  switch (phase_) {
    case PrintPhase::Finished:
      return PrintOutcome::Finished;
    case PrintPhase::Aborted:
      return PrintOutcome::Aborted;
    case PrintPhase::Failed:
      return PrintOutcome::Failed;
    default:
      return PrintOutcome::NotStarted;
  }
}

PrintPhase PrintRun::Step() {
  switch (phase_) {
    case PrintPhase::CheckPort:
      StepCheckPort();
      break;
    case PrintPhase::WaitLptReady:
      StepWaitLptReady();
      break;
    case PrintPhase::PortReady:
      Begin({});
      break;
    case PrintPhase::NextLine:
      StepNextLine();
      break;
    case PrintPhase::MoveBytes:
      StepMoveBytes();
      break;
    case PrintPhase::WaitForRoom:
    case PrintPhase::Spool:
    case PrintPhase::HandOver:
      StepWait();
      break;
    case PrintPhase::EndOutput:
      StepEndOutput();
      break;
    case PrintPhase::WaitForCommand:
      StepWaitForCommand();
      break;
    case PrintPhase::Ask:
      StepAsk();
      break;
    case PrintPhase::NotStarted:
    case PrintPhase::Finished:
    case PrintPhase::Aborted:
    case PrintPhase::Failed:
      break;
  }
  return phase_;
}

PrintPhase PrintRun::RunUntil(PrintPhase until) {
  while (!Ended() && phase_ != until) Step();
  return phase_;
}

PrintOutcome PrintRun::Run() {
  while (!Ended()) Step();
  return Outcome();
}

void PrintRun::Begin(std::span<const std::uint8_t> text) {
  if (phase_ != PrintPhase::PortReady) return;
  stream_.emplace(text, settings_, codes_);
  phase_ = PrintPhase::NextLine;
}

bool PrintRun::SendBytes(std::string_view bytes) {
  bytes_ = std::string(bytes);
  sent_ = 0;
  lineOnly_ = true;
  roomSeen_ = false;
  phase_ = PrintPhase::MoveBytes;
  while (!Ended() && phase_ != PrintPhase::NextLine) Step();
  return phase_ == PrintPhase::NextLine;
}

void PrintRun::StepCheckPort() {
  if (ports_.DeviceMissing(serial_, port_)) {
    user_.TellDeviceMissing(serial_, port_);
    phase_ = PrintPhase::NotStarted;
    return;
  }
  if (const auto reason = ports_.NoJobFile(serial_, port_)) {
    user_.TellNoJobFile(*reason);
    phase_ = PrintPhase::NotStarted;
    return;
  }
  if (!serial_) {
    phase_ = PrintPhase::WaitLptReady;
    return;
  }
  const std::uint8_t init =
      SerialInitByte(settings_.BaudRate, settings_.Parity, settings_.DataBits, settings_.StopBits);
  if (!SerialReady(ports_.ComInit(port_, init))) {
    user_.TellSerialNotReady(port_);
    phase_ = PrintPhase::NotStarted;
    return;
  }
  phase_ = PrintPhase::PortReady;
}

void PrintRun::StepWaitLptReady() {
  if (LptReady(ports_.LptReadStatus(port_))) {
    phase_ = PrintPhase::PortReady;
    return;
  }
  Ask(PrintQuestion::PrinterNotResponding, PrintPhase::WaitLptReady);
}

void PrintRun::StepNextLine() {
  PrintStep step;
  if (!stream_ || !stream_->Next(step)) {
    since_ = Clock::now();
    phase_ = PrintPhase::Spool;
    return;
  }
  user_.ShowProgress(step.Page, step.Line);
  bytes_ = std::move(step.Bytes);
  sent_ = 0;
  phase_ = PrintPhase::MoveBytes;
}

bool PrintRun::Accepted(std::uint8_t ch) {
  if (serial_) return ComAccepted(ports_.ComSendChar(port_, ch));
  return LptAccepted(ports_.LptPrintChar(port_, ch));
}

void PrintRun::StepMoveBytes() {
  while (sent_ < bytes_.size()) {
    if (!roomSeen_) {
      const PortWait wait = ports_.WaitForRoom(serial_, port_, PollMs);
      if (wait != PortWait::Ready && wait != PortWait::CommandRunning) {
        since_ = Clock::now();
        phase_ = PrintPhase::WaitForRoom;
        Waited(wait);
        return;
      }
    }
    roomSeen_ = false;
    if (!Accepted(static_cast<std::uint8_t>(bytes_[sent_]))) {
      roomSeen_ = true;  // the same character is offered again at once
      Ask(PrintQuestion::PrinterNotResponding, PrintPhase::MoveBytes);
      return;
    }
    ++sent_;
  }
  // Keys are looked at between lines: the line has gone, the job ends before the next.
  if (!lineOnly_ && user_.KeyWaiting()) {
    Ask(PrintQuestion::AbortPrintJob, PrintPhase::NextLine);
    return;
  }
  phase_ = PrintPhase::NextLine;
}

void PrintRun::StepWait() {
  const PortWait wait = phase_ == PrintPhase::WaitForRoom
                            ? ports_.WaitForRoom(serial_, port_, PollMs)
                            : ports_.WaitUntilEmpty(serial_, port_, PollMs);
  Waited(wait);
}

void PrintRun::Waited(PortWait wait) {
  switch (wait) {
    case PortWait::Ready:
    case PortWait::CommandRunning:
      switch (phase_) {
        case PrintPhase::WaitForRoom:
          roomSeen_ = true;
          phase_ = PrintPhase::MoveBytes;
          return;
        case PrintPhase::Spool:
          phase_ = PrintPhase::EndOutput;
          return;
        default: {  // HandOver: the command has its job
          const auto end = ports_.CommandState(serial_, port_, CommandQuietMs);
          if (!end) {
            phase_ = PrintPhase::Finished;
          } else if (end->Running()) {
            user_.ShowWaitingForCommand();
            phase_ = PrintPhase::WaitForCommand;
          } else {
            CommandLooked(*end);
          }
          return;
        }
      }
    case PortWait::CommandFailed:
      if (const auto end = ports_.CommandState(serial_, port_, 0)) user_.TellCommandFailed(*end);
      phase_ = PrintPhase::Failed;
      return;
    case PortWait::Refused:
      Ask(PrintQuestion::PrinterNotResponding, phase_);
      return;
    case PortWait::Moving:  // a port that takes anything is responding
      since_ = Clock::now();
      break;
    case PortWait::Stalled:
      break;
  }
  if (user_.KeyWaiting()) {
    Ask(PrintQuestion::AbortPrintJob, phase_);
  } else if (wait == PortWait::Stalled && Clock::now() - since_ >= portPatience) {
    Ask(PrintQuestion::PrinterNotResponding, phase_);
  }
}

void PrintRun::StepEndOutput() {
  // Everything held has gone: a device or file is closed, a command starts
  // on the whole job.
  ports_.EndOutput(serial_, port_);
  since_ = Clock::now();
  phase_ = PrintPhase::HandOver;
}

void PrintRun::StepWaitForCommand() {
  if (user_.KeyWaiting() && user_.TakeKey() == KeyEsc) {
    ports_.StopCommand(serial_, port_);
    user_.TellCommandStopped();
    phase_ = PrintPhase::Aborted;
    return;
  }
  const auto end = ports_.CommandState(serial_, port_, PollMs);
  if (!end) {
    phase_ = PrintPhase::Finished;
  } else if (!end->Running()) {
    CommandLooked(*end);
  }
}

void PrintRun::CommandLooked(const CommandEnd& end) {
  if (!end.Failed()) {
    phase_ = PrintPhase::Finished;
    return;
  }
  user_.TellCommandFailed(end);
  phase_ = PrintPhase::Failed;
}

void PrintRun::Ask(PrintQuestion question, PrintPhase resume) {
  question_ = question;
  resume_ = resume;
  phase_ = PrintPhase::Ask;
}

void PrintRun::StepAsk() {
  // The one place each question is put.
  switch (question_) {
    case PrintQuestion::PrinterNotResponding:
      abortKey_ = user_.AskPrinterNotResponding();
      break;
    case PrintQuestion::AbortPrintJob:
      abortKey_ = user_.AskAbortPrintJob() ? KeyEsc : 0;
      break;
  }
  if (abortKey_ == KeyEsc) {
    // Giving up before the first line leaves nothing sent.
    phase_ = resume_ == PrintPhase::WaitLptReady ? PrintPhase::NotStarted : PrintPhase::Aborted;
    return;
  }
  since_ = Clock::now();
  phase_ = resume_;
}

void SetPortPatience(std::chrono::milliseconds patience) {
  portPatience = patience;
}

std::chrono::milliseconds PortPatience() {
  return portPatience;
}

}  // namespace festra
