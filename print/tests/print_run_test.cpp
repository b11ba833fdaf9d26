#include "print/print_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace festra {
namespace {

using Phase = PrintPhase;

// Ports that take what they get and say what they are told to.
class FakePorts : public PrinterPorts {
 public:
  std::uint8_t LptPrintChar(int, std::uint8_t ch) override {
    if (refusals > 0) {
      --refusals;
      return LptIoError;
    }
    sent += static_cast<char>(ch);
    return LptNotBusy | LptSelected;
  }
  std::uint8_t LptReadStatus(int) override { return lptReady ? 0x90 : 0x00; }
  SerialStatus ComInit(int, std::uint8_t) override { return {0x60, 0x30}; }
  std::uint8_t ComSendChar(int, std::uint8_t ch) override {
    sent += static_cast<char>(ch);
    return 0x60;
  }
  PortWait WaitForRoom(bool, int, int) override { return Next(); }
  PortWait WaitUntilEmpty(bool, int, int) override { return Next(); }
  void EndOutput(bool, int) override { ++outputsEnded; }
  std::optional<CommandEnd> CommandState(bool, int, int) override {
    if (!command) return std::nullopt;
    if (runningLooks > 0) {
      --runningLooks;
      return CommandEnd{};
    }
    return command;
  }
  void StopCommand(bool, int) override { ++stops; }
  void EndJob() override {}

  PortWait Next() {
    if (waits.empty()) return PortWait::Ready;
    const PortWait w = waits.front();
    waits.pop_front();
    return w;
  }

  std::string sent;
  bool lptReady = true;
  int refusals = 0;  // characters refused before the next is taken
  std::deque<PortWait> waits;
  int outputsEnded = 0;
  std::optional<CommandEnd> command;
  int runningLooks = 0;
  int stops = 0;
};

// Answers from a script, and writes down what it was given to show and tell.
class ScriptedUser : public PrintUser {
 public:
  void ShowProgress(std::uint16_t page, std::uint16_t line) override {
    log.push_back("line " + std::to_string(page) + "." + std::to_string(line));
  }
  void ShowWaitingForCommand() override { log.push_back("waiting"); }
  bool KeyWaiting() override { return !keys.empty(); }
  KeyCode TakeKey() override { return Take(); }
  KeyCode AskPrinterNotResponding() override {
    log.push_back("not responding?");
    return answers.empty() ? KeyEsc : Answer();
  }
  bool AskAbortPrintJob() override {
    Take();
    log.push_back("abort?");
    return Answer() == 'y';
  }
  void TellDeviceMissing(bool, int) override { log.push_back("no device"); }
  void TellNoJobFile(const std::string& reason) override {
    log.push_back("no job file: " + reason);
  }
  void TellSerialNotReady(int) override { log.push_back("not ready"); }
  void TellCommandFailed(const CommandEnd& end) override {
    log.push_back("failed " + std::to_string(end.Code));
  }
  void TellCommandStopped() override { log.push_back("stopped"); }

  std::deque<KeyCode> keys;     // waiting keys
  std::deque<KeyCode> answers;  // to the questions
  std::vector<std::string> log;

 private:
  KeyCode Take() {
    const KeyCode k = keys.front();
    keys.pop_front();
    return k;
  }
  KeyCode Answer() {
    const KeyCode k = answers.front();
    answers.pop_front();
    return k;
  }
};

class PrintRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.LinesPerPage = 60;
    settings_.ExtendedLines = 1;
    codes_.Entry(CodeFormFeed) = "\f";
  }
  void TearDown() override { SetPortPatience(std::chrono::seconds(10)); }
  // Steps to the end, the phases it went through (each once in a row).
  std::vector<Phase> Phases(PrintRun& run) {
    std::vector<Phase> seen{run.Phase()};
    auto note = [&](Phase p) {
      if (p != seen.back()) seen.push_back(p);
    };
    while (!run.Ended()) {
      if (run.Phase() == Phase::PortReady) {
        run.Begin(text_);
        note(run.Phase());
      }
      note(run.Step());
    }
    return seen;
  }
  void Text(const std::string& text) { text_.assign(text.begin(), text.end()); }

  FakePorts ports_;
  ScriptedUser user_;
  PrinterSettings settings_;
  PrinterCodes codes_;
  std::vector<std::uint8_t> text_;
};

TEST_F(PrintRunTest, JobOnACommandPortGoesThroughEveryPhase) {
  Text("a\r\nb\r\n");
  ports_.waits = {PortWait::Moving, PortWait::Ready};  // the first byte waits for room
  ports_.command = CommandEnd{CommandEnd::State::Exited, 0, ""};
  ports_.runningLooks = 2;
  PrintRun run(ports_, user_, settings_, codes_);
  EXPECT_EQ(
      Phases(run),
      (std::vector<Phase>{Phase::CheckPort, Phase::WaitLptReady, Phase::PortReady, Phase::NextLine,
                          Phase::MoveBytes, Phase::WaitForRoom, Phase::MoveBytes, Phase::NextLine,
                          Phase::MoveBytes, Phase::NextLine, Phase::Spool, Phase::EndOutput,
                          Phase::HandOver, Phase::WaitForCommand, Phase::Finished}));
  EXPECT_EQ(run.Outcome(), PrintOutcome::Finished);
  EXPECT_EQ(ports_.sent, "a\r\nb\r\n");
  EXPECT_EQ(ports_.outputsEnded, 1);
  EXPECT_EQ(user_.log, (std::vector<std::string>{"line 1.1", "line 1.2", "waiting"}));
}

// Every way to "Printer not responding" puts the question in the Ask phase,
// which goes back where it came from on any key and gives up on Esc.
TEST_F(PrintRunTest, NotRespondingIsAskedInOnePhase) {
  SetPortPatience(std::chrono::milliseconds(0));
  Text("ab\r\n");
  const struct {
    const char* what;
    bool lptReady;
    int refusals;
    std::deque<PortWait> waits;
    Phase from;  // where the question came from, and where any key goes back
  } cases[] = {
      {"parallel port not ready", false, 0, {}, Phase::WaitLptReady},
      {"character refused", true, 1, {}, Phase::MoveBytes},
      {"nothing taken for the patience", true, 0, {PortWait::Stalled}, Phase::WaitForRoom},
      {"write failed", true, 0, {PortWait::Refused}, Phase::WaitForRoom},
      {"everything held not taken after the last line",
       true,
       0,
       {PortWait::Ready, PortWait::Ready, PortWait::Ready, PortWait::Ready, PortWait::Stalled},
       Phase::Spool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const KeyCode answer : {KeyCode{' '}, KeyEsc}) {
      ports_ = FakePorts{};
      ports_.lptReady = c.lptReady;
      ports_.refusals = c.refusals;
      ports_.waits = c.waits;
      user_ = ScriptedUser{};
      PrintRun run(ports_, user_, settings_, codes_);
      while (run.Phase() != Phase::Ask && !run.Ended()) {
        if (run.Phase() == Phase::PortReady) run.Begin(text_);
        run.Step();
      }
      ASSERT_EQ(run.Phase(), Phase::Ask);
      EXPECT_EQ(run.Question(), PrintQuestion::PrinterNotResponding);
      user_.answers = {answer};
      if (answer == KeyEsc) {
        run.Step();
        EXPECT_EQ(run.Outcome(),
                  c.from == Phase::WaitLptReady ? PrintOutcome::NotStarted : PrintOutcome::Aborted);
      } else {
        ports_.lptReady = true;
        EXPECT_EQ(run.Step(), c.from);
        if (run.RunUntil(Phase::PortReady) == Phase::PortReady) run.Begin(text_);
        EXPECT_EQ(run.Run(), PrintOutcome::Finished);
        EXPECT_EQ(ports_.sent, "ab\r\n");  // the refused character was offered again
      }
      EXPECT_EQ(std::count(user_.log.begin(), user_.log.end(), "not responding?"), 1);
    }
  }
}

TEST_F(PrintRunTest, KeyBetweenLinesAsksWhetherToAbort) {
  Text("one\r\ntwo\r\n");
  user_.keys = {'x'};
  user_.answers = {'y'};
  PrintRun run(ports_, user_, settings_, codes_);
  EXPECT_EQ(Phases(run).back(), Phase::Aborted);
  EXPECT_EQ(run.AbortKey(), KeyEsc);
  EXPECT_EQ(ports_.sent, "one\r\n");  // the line that was going out went
  EXPECT_EQ(ports_.outputsEnded, 0);  // an aborted job's output never ends
  EXPECT_EQ(user_.log, (std::vector<std::string>{"line 1.1", "abort?"}));
}

TEST_F(PrintRunTest, CommandEndsTheJobAsItEnds) {
  const struct {
    const char* what;
    std::deque<PortWait> waits;
    CommandEnd::State state;  // how the command ends
    int code;
    int runningLooks;
    std::deque<KeyCode> keys;  // while the command is waited for
    PrintOutcome outcome;
    std::vector<std::string> log;
  } cases[] = {
      {"fails while it reads its job",
       {PortWait::Ready, PortWait::CommandFailed},
       CommandEnd::State::Exited,
       2,
       0,
       {},
       PrintOutcome::Failed,
       {"failed 2"}},
      {"fails after it took its job",
       {},
       CommandEnd::State::Signalled,
       9,
       0,
       {},
       PrintOutcome::Failed,
       {"failed 9"}},
      {"stopped with Esc",
       {},
       CommandEnd::State::Exited,
       0,
       1 << 20,
       {'x', KeyEsc},
       PrintOutcome::Aborted,
       {"waiting", "stopped"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ports_ = FakePorts{};
    ports_.waits = c.waits;
    ports_.command = CommandEnd{c.state, c.code, ""};
    ports_.runningLooks = c.runningLooks;
    user_ = ScriptedUser{};
    text_.clear();
    PrintRun run(ports_, user_, settings_, codes_);
    run.RunUntil(Phase::PortReady);
    run.Begin(text_);
    run.RunUntil(Phase::HandOver);
    user_.keys = c.keys;
    EXPECT_EQ(run.Run(), c.outcome);
    EXPECT_EQ(user_.log, c.log);
    EXPECT_EQ(ports_.stops, c.outcome == PrintOutcome::Aborted ? 1 : 0);
  }
}

TEST_F(PrintRunTest, PortCheckRefusalSendsNothing) {
  struct RefusingPorts : FakePorts {
    SerialStatus ComInit(int, std::uint8_t) override { return {0x20, 0x30}; }
    bool DeviceMissing(bool, int) override { return missing; }
    std::optional<std::string> NoJobFile(bool, int) override { return noJobFile; }
    bool missing = false;
    std::optional<std::string> noJobFile;
  };
  const struct {
    std::uint8_t port;
    bool missing;
    std::optional<std::string> noJobFile;
    std::string told;
  } cases[] = {
      {PortCom2, false, std::nullopt, "not ready"},
      {PortLpt1, true, std::nullopt, "no device"},
      {PortLpt1, false, "Too many open files", "no job file: Too many open files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    settings_.Port = c.port;
    RefusingPorts ports;
    ports.missing = c.missing;
    ports.noJobFile = c.noJobFile;
    user_ = ScriptedUser{};
    PrintRun run(ports, user_, settings_, codes_);
    EXPECT_EQ(run.RunUntil(Phase::PortReady), Phase::NotStarted);
    EXPECT_EQ(user_.log, std::vector<std::string>{c.told});
    EXPECT_EQ(ports.sent, "");
  }
}

}  // namespace
}  // namespace festra
