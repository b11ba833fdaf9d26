#include "print/dialogs/print_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/printer/printer_port.h"
#include "print/dialogs/print_job.h"
#include "print/dialogs/tests/print_test_support.h"
#include "print/stream/printer_code_expansion.h"
#include "print/printer_files.h"
#include "tui/colour_scheme.h"
#include "tui/screen.h"
#include "util/strings.h"

namespace festra {
namespace {

using testing::ExpectMessage;
using testing::FindText;
using testing::ResetUserInterface;
using testing::RowText;
using testing::ScreenText;
using testing::ScriptedTerminal;

// Codes that can be read in the byte stream.
PrinterCodes MarkerCodes() {
  PrinterCodes c;
  c.Entry(CodeFormFeed) = "{FF}";
  c.Entry(CodeBoldOn) = "{B+}";
  c.Entry(CodeBoldOff) = "{B-}";
  c.Entry(CodeLetterQualityOn) = "{LQ+}";
  c.Entry(CodeLetterQualityOff) = "{LQ-}";
  return c;
}

TEST(ExpandPrinterCodes, NamesBecomeTheirCodes) {
  const PrinterCodes codes = MarkerCodes();
  const struct {
    const char* line;
    const char* sent;
    bool pageBreak;
  } cases[] = {
      {"[BON]A Total Of 12 Holidays![BOFF]", "{B+}A Total Of 12 Holidays!{B-}", false},
      {"[bon]", "{B+}", false},
      {"[LQON] and [lqoff]", "{LQ+} and {LQ-}", false},
      {"Price [10%] off", "Price  off", false},  // no code name: dropped
      {"[[BON]", "", false},                     // its name is "[BON"
      {"[CON]x", "x", false},                    // a code name whose code is empty
      {"[DWOFFX]x[BOLDON]", "x", false},         // names of 6 or more characters
      {"a]b[BOFF]", "a]b{B-}", false},           // "]" before the first "[" is text
      {"[]", "", false},
      {"A[FF]B[ff]C", "A{FF}B{FF}C", true},
      {"[FF]", "{FF}", true},
      // A "[" with no "]" after it: the rest of the line is text.
      {"[BON]x[y", "{B+}x[y", false},
      {"Total [BON", "Total [BON", false},
      {"no codes at all", "no codes at all", false},
  };
  for (const auto& c : cases) {
    bool pageBreak = false;
    EXPECT_EQ(ExpandPrinterCodes(c.line, codes, pageBreak), c.sent) << c.line;
    EXPECT_EQ(pageBreak, c.pageBreak) << c.line;
  }
}

TEST(ExpandPrinterCodes, ResultIsCutTo255) {
  PrinterCodes codes;
  codes.Entry(CodeBoldOn) = std::string(40, 'B');
  bool pageBreak = false;
  const std::string line = std::string(240, 'x') + "[BON]";
  EXPECT_EQ(ExpandPrinterCodes(line, codes, pageBreak),
            std::string(240, 'x') + std::string(15, 'B'));
}

TEST(TranslateLineChars, BoxCharactersBecomePlain) {
  std::string all;
  for (int c = 0xB3; c <= 0xDA; ++c) all += static_cast<char>(c);
  EXPECT_EQ(TranslateLineChars(all), "||||-=||==-=----|-+||====|=+=-=--==-++--");
  EXPECT_EQ(TranslateLineChars("\xB2\xDB a|"), "\xB2\xDB a|");
}

// Every screen the engine shows, in order.
class ShowingTerminal : public ScriptedTerminal {
 public:
  void Present(const ScreenBuffer& screen, const CursorState& cursor) override {
    ScriptedTerminal::Present(screen, cursor);
    frames.push_back(screen);
  }
  std::vector<ScreenBuffer> frames;
};

// Ports that keep what they get, refuse when told to and report set statuses.
class ScriptedPorts : public PrinterPorts {
 public:
  ScriptedPorts() { SetPrinterPorts(this); }
  ~ScriptedPorts() override { SetPrinterPorts(nullptr); }
  std::uint8_t LptPrintChar(int port, std::uint8_t ch) override {
    ++offered;
    if (Refuse(ch)) return LptIoError;
    sent.push_back(static_cast<char>(ch));
    ports.push_back(port);
    return lptStatus;
  }
  std::uint8_t LptReadStatus(int) override {
    if (readStatuses.empty()) return 0x90;
    const std::uint8_t status = readStatuses.front();
    readStatuses.erase(readStatuses.begin());
    return status;
  }
  SerialStatus ComInit(int port, std::uint8_t init) override {
    inits.push_back({port, init});
    return initStatus;
  }
  std::uint8_t ComSendChar(int port, std::uint8_t ch) override {
    ++offered;
    if (Refuse(ch)) return 0x9E;
    sent.push_back(static_cast<char>(ch));
    ports.push_back(port);
    return comStatus;
  }
  std::optional<std::string> NoJobFile(bool, int) override { return noJobFile; }
  void EndJob() override {
    ++jobsEnded;
    outputEnded = false;
  }
  PortWait WaitForRoom(bool, int, int) override { return Waited(); }
  PortWait WaitUntilEmpty(bool, int, int) override { return Waited(); }
  PortWait Waited() {
    ++waits;
    if (outputEnded && command) {
      if (readsNothing) return PortWait::Stalled;
      if (runningLooks > 0) return PortWait::CommandRunning;
      return command->Failed() ? PortWait::CommandFailed : PortWait::Ready;
    }
    if (stallForever) return PortWait::Stalled;
    if (waitResults.empty()) return PortWait::Ready;
    const PortWait result = waitResults.front();
    waitResults.erase(waitResults.begin());
    return result;
  }
  void EndOutput(bool, int) override {
    ++outputsEnded;
    outputEnded = true;
  }
  std::optional<CommandEnd> CommandState(bool, int, int) override {
    if (!command) return std::nullopt;
    if (runningLooks > 0) {
      --runningLooks;
      return CommandEnd{};
    }
    return command;
  }
  void StopCommand(bool, int) override {
    ++stops;
    runningLooks = 0;
    command = CommandEnd{CommandEnd::State::Signalled, 15, ""};
  }

  std::string sent;
  std::vector<int> ports;
  std::vector<std::pair<int, int>> inits;
  SerialStatus initStatus{0x60, 0x30};
  std::uint8_t lptStatus = 0x90;  // given for each character taken
  std::uint8_t comStatus = 0x60;
  std::vector<std::uint8_t> readStatuses;  // one per status read, then ready
  int offered = 0;
  int refuseAt = -1;  // index in `sent` of a character refused ...
  int refusals = 0;   // ... this many times
  int jobsEnded = 0;
  std::vector<PortWait> waitResults;  // what the waits before the output ends find, then Ready
  bool stallForever = false;          // ... or Stalled for good
  bool readsNothing = false;          // the command never reads its job
  int waits = 0;
  int outputsEnded = 0;
  bool outputEnded = false;
  std::optional<CommandEnd> command;  // how the port's command ends ...
  int runningLooks = 0;               // ... after this many looks that find it running
  int stops = 0;
  std::optional<std::string> noJobFile;  // why a command port has no job file

 private:
  bool Refuse(std::uint8_t) {
    if (static_cast<int>(sent.size()) != refuseAt || refusals == 0) return false;
    --refusals;
    return true;
  }
};

class PrintEngine : public testing::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    ResetUserInterface();
    for (int n = 1; n <= 4; ++n) {
      ::unsetenv(("FESTRA_LPT" + std::to_string(n)).c_str());
      ::unsetenv(("FESTRA_COM" + std::to_string(n)).c_str());
    }
    out_ = (dir_ / "printer.out").string();
    ::setenv("FESTRA_LPT1", out_.c_str(), 1);
    CurrentPrinterSettings.Name = "Test";
    CurrentPrinterSettings.LinesPerPage = 60;
    CurrentPrinterSettings.ExtendedLines = 1;
    CurrentPrinterCodes = MarkerCodes();
    term_ = std::make_unique<ShowingTerminal>();
  }
  void TearDown() override {
    SetPortPatience(std::chrono::seconds(10));
    term_.reset();
    ::unsetenv("FESTRA_LPT1");
    ::unsetenv("FESTRA_COM2");
    InScratchDir::TearDown();
  }

  // Prints a spool file of these bytes; what reached the printer.
  std::string Print(const std::string& spool) {
    std::filesystem::remove(out_);
    testing::WriteBytes(SpoolFileName, std::vector<std::uint8_t>(spool.begin(), spool.end()));
    SendFileToPrinter(SpoolFileName);
    const auto bytes = testing::ReadBytes(out_);
    return std::string(bytes.begin(), bytes.end());
  }
  PrintOutcome PrintSpool(const std::string& spool) {
    testing::WriteBytes(SpoolFileName, std::vector<std::uint8_t>(spool.begin(), spool.end()));
    return SendFileToPrinter(SpoolFileName);
  }
  bool AnyFrameShows(const std::string& text) const {
    for (const ScreenBuffer& s : term_->frames)
      if (FindText(s, text).first != 0) return true;
    return false;
  }
  // The progress line of every screen that showed one.
  std::vector<std::string> Progress() const {
    std::vector<std::string> shown;
    for (const ScreenBuffer& s : term_->frames) {
      const std::string row = Trim(RowText(s, 11, 27, 51));
      if (row.rfind("Page:", 0) == 0) shown.push_back(row);
    }
    return shown;
  }

  std::string out_;
  std::unique_ptr<ShowingTerminal> term_;
};

std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

TEST_F(PrintEngine, PageEndsAfterLinesPerPageWithAFormFeed) {
  const std::string sent = Print(Lines(1, 61));
  EXPECT_EQ(sent, Lines(1, 59) + "L60{FF}\r\nL61\r\n");
  const auto progress = Progress();
  ASSERT_EQ(progress.size(), 61u);
  EXPECT_EQ(progress[0], "Page: 1  Line: 1");
  EXPECT_EQ(progress[59], "Page: 1  Line: 60");
  EXPECT_EQ(progress[60], "Page: 2  Line: 1");
}

TEST_F(PrintEngine, EmptySpoolShowsTheBoxAndSendsNothing) {
  WriteAt(1, 10, 80, std::string(80, '#'), 0x07);
  const ScreenBuffer before = Screen;
  EXPECT_EQ(Print(""), "");
  ASSERT_GE(term_->frames.size(), 2u);
  const ScreenBuffer& box = term_->frames.front();
  EXPECT_EQ(RowText(box, 9, 27, 51), "   Printing Print.Tmp    ");
  EXPECT_EQ(box.Char(25, 8), 0xC9);
  EXPECT_EQ(box.Char(53, 15), 0xBC);
  EXPECT_EQ(RowText(box, 12, 27, 51), "     --PLEASE WAIT--     ");
  EXPECT_EQ(box.Attr(32, 12), ColourScheme.KeyHelpText | 0x80);
  EXPECT_EQ(RowText(box, 14, 27, 51), "<ANY KEY> Abort Print Job");
  EXPECT_EQ(box.Attr(27, 14), ColourScheme.KeyHelpKey);
  EXPECT_TRUE(Progress().empty());
  EXPECT_EQ(Screen, before);
  EXPECT_EQ(term_->frames.back(), before);
}

TEST_F(PrintEngine, KeyDuringPrintingAsksWhetherToAbort) {
  const std::string spool = "one\r\ntwo\r\nthree\r\n";
  auto askedAbort = [](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "Abort Print Job?").first, 0) << ScreenText(s);
  };
  term_->Key('x').Check(askedAbort).Key(KeyEnter);  // No: the job goes on
  EXPECT_EQ(Print(spool), spool);
  term_->Key('x').Check(askedAbort).Keys({KeyUp, KeyEnter});  // Yes: ends after that line
  EXPECT_EQ(Print(spool), "one\r\n");
  EXPECT_TRUE(term_->ScriptDone());
  EXPECT_EQ(FindText(Screen, "Printing").first, 0);
}

TEST_F(PrintEngine, BusyPortStillTakesKeys) {
  ScriptedPorts ports;
  auto askedAbort = [](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "Abort Print Job?").first, 0) << ScreenText(s);
  };
  ports.waitResults = {PortWait::Stalled, PortWait::Stalled, PortWait::Stalled};
  term_->Key('x').Check(askedAbort).Key(KeyEnter);  // No: waits on
  EXPECT_EQ(PrintSpool("ab\r\n"), PrintOutcome::Finished);
  EXPECT_EQ(ports.sent, "ab\r\n");
  EXPECT_TRUE(ports.waitResults.empty());
  EXPECT_TRUE(term_->ScriptDone());

  ports.sent.clear();
  ports.stallForever = true;                                  // it never takes anything again
  term_->Key('x').Check(askedAbort).Keys({KeyUp, KeyEnter});  // Yes
  EXPECT_EQ(PrintSpool("ab\r\n"), PrintOutcome::Aborted);
  EXPECT_EQ(ports.sent, "");
  EXPECT_EQ(ports.outputsEnded, 1);  // only the finished job's output was ended
  EXPECT_TRUE(term_->ScriptDone());
  EXPECT_EQ(FindText(Screen, "Printing").first, 0);
}

TEST_F(PrintEngine, PortThatTakesNothingForItsPatienceAsks) {
  ScriptedPorts ports;
  SetPortPatience(std::chrono::milliseconds(0));
  ports.waitResults = {PortWait::Stalled, PortWait::Stalled, PortWait::Refused};
  for (int i = 0; i < 3; ++i) ExpectMessage(*term_, "Printer not responding. Please check!", ' ');
  EXPECT_EQ(PrintSpool("ab\r\n"), PrintOutcome::Finished);
  EXPECT_EQ(ports.sent, "ab\r\n");
  EXPECT_TRUE(term_->ScriptDone());

  ports.sent.clear();
  ports.stallForever = true;
  ExpectMessage(*term_, "Printer not responding. Please check!", KeyEsc);
  EXPECT_EQ(PrintSpool("ab\r\n"), PrintOutcome::Aborted);
  EXPECT_EQ(ports.sent, "");
  EXPECT_TRUE(term_->ScriptDone());
}

// A port whose reader takes anything at all is responding, however long it
// takes: only a wait in which nothing moved counts towards its patience.
TEST_F(PrintEngine, PortThatTakesAnythingIsResponding) {
  ScriptedPorts ports;
  SetPortPatience(std::chrono::milliseconds(0));
  ports.waitResults.assign(50, PortWait::Moving);
  EXPECT_EQ(PrintSpool("ab\r\n"), PrintOutcome::Finished);
  EXPECT_EQ(ports.sent, "ab\r\n");
  EXPECT_TRUE(ports.waitResults.empty());
  EXPECT_TRUE(term_->ScriptDone());  // no question was asked
}

TEST_F(PrintEngine, PrintCommandThatFailsIsToldWithHowItEnded) {
  ScriptedPorts ports;
  using State = CommandEnd::State;
  const std::string longLine(100, 'e');
  const struct {
    CommandEnd end;
    std::string message;  // empty: none, the job finished
  } cases[] = {
      {{State::Exited, 1, "lp: Error - The printer or class does not exist."},
       "Print failed (exit 1): lp: Error - The printer or class does not exist."},
      {{State::Signalled, 9, ""}, "Print failed (signal 9)"},
      {{State::Exited, 3, "lp: Ger\x84t fehlt"},        // code page 437 ...
       "Print failed (exit 3): lp: Ger\u00e4t fehlt"},  // ... as the screen shows it
      {{State::Exited, 2, "a\tb\x1B" + longLine},
       "Print failed (exit 2): a b " + std::string(71 - 27, 'e')},  // cut to the box
      {{State::Exited, 0, "lp: warning"}, ""},
  };
  for (const auto& c : cases) {
    ports.command = c.end;
    if (!c.message.empty()) ExpectMessage(*term_, c.message, ' ');
    EXPECT_EQ(PrintSpool("ab\r\n"),
              c.message.empty() ? PrintOutcome::Finished : PrintOutcome::Failed)
        << c.end.FirstLine;
    EXPECT_TRUE(term_->ScriptDone()) << c.end.FirstLine;
    EXPECT_EQ(ports.sent, "ab\r\n");  // the whole job, before the command
    ports.sent.clear();
  }
  EXPECT_EQ(cases[3].message.size(), 71u);
  EXPECT_FALSE(AnyFrameShows("Waiting for print command"));  // each ended at once
}

// The job is made whole first; then a command that does not read it is a
// printer that does not respond, and Esc there ends the job (and the command).
TEST_F(PrintEngine, PrintCommandThatDoesNotReadItsJobDoesNotRespond) {
  ScriptedPorts ports;
  SetPortPatience(std::chrono::milliseconds(0));
  ports.command = CommandEnd{CommandEnd::State::Exited, 0, ""};
  ports.readsNothing = true;
  ExpectMessage(*term_, "Printer not responding. Please check!", KeyEsc);
  EXPECT_EQ(PrintSpool("ab\r\n"), PrintOutcome::Aborted);
  EXPECT_EQ(ports.sent, "ab\r\n");
  EXPECT_EQ(ports.outputsEnded, 1);
  EXPECT_EQ(ports.jobsEnded, 1);
  EXPECT_TRUE(term_->ScriptDone());
}

TEST_F(PrintEngine, PrintCommandStillRunningIsWaitedForUnderABox) {
  ScriptedPorts ports;
  ports.command = CommandEnd{CommandEnd::State::Exited, 0, ""};
  ports.runningLooks = 3;
  // An empty job, so that the keys reach the wait (a key between lines asks
  // whether to abort).
  term_->Key('x');  // only Esc stops the wait
  EXPECT_EQ(PrintSpool(""), PrintOutcome::Finished);
  EXPECT_TRUE(term_->ScriptDone());
  EXPECT_EQ(ports.stops, 0);
  ASSERT_TRUE(AnyFrameShows("Waiting for print command"));
  const ScreenBuffer* box = nullptr;
  for (const ScreenBuffer& s : term_->frames)
    if (FindText(s, "Waiting for print command").first != 0) box = &s;
  EXPECT_EQ(RowText(*box, 9, 27, 51), "   Printing Print.Tmp    ");
  EXPECT_EQ(RowText(*box, 14, 27, 51), "   <ESC> Stop Waiting    ");
  EXPECT_EQ(box->Attr(30, 14), ColourScheme.KeyHelpKey);
  EXPECT_EQ(box->Attr(36, 14), ColourScheme.KeyHelpText);

  ports.runningLooks = 1 << 30;
  term_->Key(KeyEsc);
  ExpectMessage(*term_, "Print command stopped. Job not finished!", ' ');
  EXPECT_EQ(PrintSpool(""), PrintOutcome::Aborted);
  EXPECT_EQ(ports.stops, 1);
  EXPECT_TRUE(term_->ScriptDone());
  EXPECT_EQ(FindText(Screen, "Printing").first, 0);
}

// A device that is not there is told at once, with the variable to set.
TEST_F(PrintEngine, MissingDeviceNamesTheSettingToChange) {
  const struct {
    std::uint8_t port;
    const char* variable;
    std::string path;
    std::string message;
  } cases[] = {
      {PortLpt1, "FESTRA_LPT1", "/dev/festra-no-such-printer",
       "No device /dev/festra-no-such-printer for LPT1. Set FESTRA_LPT1!"},
      {PortCom3, "FESTRA_COM3", "/dev/festra/" + std::string(60, 'x'),
       "No device ..." + std::string(31, 'x') + " for COM3. Set FESTRA_COM3!"},
  };
  for (const auto& c : cases) {
    ::setenv(c.variable, c.path.c_str(), 1);
    CurrentPrinterSettings.Port = c.port;
    ExpectMessage(*term_, c.message, ' ');
    EXPECT_EQ(SendFileToPrinter(SpoolFileName), PrintOutcome::NotStarted);
    EXPECT_TRUE(term_->ScriptDone()) << c.path;
    EXPECT_EQ(c.message.size() <= 71, true);
    ::unsetenv(c.variable);
  }
}

// Where no file can be made for a command's job, the reason is told, not
// that the printer does not respond.
TEST_F(PrintEngine, NoJobFileIsToldWithItsReason) {
  ScriptedPorts ports;
  ports.noJobFile = "Too many open files";
  ExpectMessage(*term_, "No file for the print job: Too many open files", ' ');
  EXPECT_EQ(PrintSpool("ab\r\n"), PrintOutcome::NotStarted);
  EXPECT_EQ(ports.sent, "");
  EXPECT_TRUE(term_->ScriptDone());
  EXPECT_FALSE(AnyFrameShows("Printer not responding"));
}

TEST_F(PrintEngine, DestinationThatCannotBeOpenedSendsNothing) {
  ::setenv("FESTRA_LPT1", (dir_ / "no-such-dir" / "out").c_str(), 1);
  const ScreenBuffer before = Screen;
  ExpectMessage(*term_, "Printer not responding. Please check!", ' ');  // any key: try again
  term_->Check([](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "Printer not responding. Please check!").first, 0);
  });
  term_->Key(KeyEsc);
  SendFileToPrinter(SpoolFileName);
  EXPECT_TRUE(term_->ScriptDone());
  EXPECT_EQ(Screen, before);
  for (const ScreenBuffer& s : term_->frames) EXPECT_EQ(FindText(s, "Printing").first, 0);
}

TEST_F(PrintEngine, DestinationThatFailsWritingEndsTheJobOnEsc) {
  ::setenv("FESTRA_LPT1", "/dev/full", 1);
  ExpectMessage(*term_, "Printer not responding. Please check!", ' ');
  term_->Key(KeyEsc);
  testing::WriteBytes(SpoolFileName, {'a', '\r', '\n', 'b', '\r', '\n'});
  SendFileToPrinter(SpoolFileName);
  EXPECT_TRUE(term_->ScriptDone());
  EXPECT_EQ(Progress().size(), 1u);  // the second line was never started
}

TEST_F(PrintEngine, RefusedCharacterIsSentAgainUntilEsc) {
  ScriptedPorts ports;
  ports.refuseAt = 2;  // the "c" of "abc"
  ports.refusals = 2;
  ExpectMessage(*term_, "Printer not responding. Please check!", ' ');
  ExpectMessage(*term_, "Printer not responding. Please check!", ' ');
  EXPECT_EQ(Print("abc\r\nd\r\n"), "");
  EXPECT_EQ(ports.sent, "abc\r\nd\r\n");
  EXPECT_EQ(ports.jobsEnded, 1);
  ports.sent.clear();
  ports.refusals = 1;
  term_->Key(KeyEsc);  // the rest of the line and the job are dropped
  Print("abc\r\nd\r\n");
  EXPECT_EQ(ports.sent, "ab");
  EXPECT_EQ(ports.jobsEnded, 2);
}

TEST_F(PrintEngine, StatusBytesThatRefuseACharacter) {
  ScriptedPorts ports;
  const struct {
    std::uint8_t port, status;
    bool accepted;
  } cases[] = {
      // A parallel port refuses with exactly these three statuses.
      {PortLpt2, 0x00, false},
      {PortLpt2, 0x08, false},
      {PortLpt2, 0x20, false},
      {PortLpt2, 0x28, true},
      {PortLpt2, 0x18, true},
      {PortLpt2, 0x01, true},
      // A serial port refuses when time-out and all four error bits are set.
      {PortCom1, 0x9E, false},
      {PortCom1, 0xFF, false},
      {PortCom1, 0x80, true},
      {PortCom1, 0x1E, true},
      {PortCom1, 0x9C, true},
  };
  for (const auto& c : cases) {
    CurrentPrinterSettings.Port = c.port;
    ports.lptStatus = ports.comStatus = c.status;
    ports.offered = 0;
    if (!c.accepted) {
      term_->Check([](const ScreenBuffer& s) {
        EXPECT_NE(FindText(s, "Printer not responding. Please check!").first, 0);
      });
      term_->Key(KeyEsc);
    }
    KeyCode abortKey = 0;
    SendLine("ab", abortKey);
    EXPECT_EQ(ports.offered, c.accepted ? 4 : 1) << int(c.status);
    EXPECT_EQ(abortKey, c.accepted ? 0 : KeyEsc) << int(c.status);
    EXPECT_TRUE(term_->ScriptDone()) << int(c.status);
  }
}

TEST_F(PrintEngine, ParallelPortIsReadyWhenNotBusyAndSelected) {
  ScriptedPorts ports;
  // Not busy alone, selected alone, an error: asked again each time.
  ports.readStatuses = {0x80, 0x10, 0x08, 0xB0};
  for (int i = 0; i < 3; ++i) ExpectMessage(*term_, "Printer not responding. Please check!", ' ');
  EXPECT_TRUE(CheckPortReady());
  EXPECT_TRUE(ports.readStatuses.empty());
  ports.readStatuses = {0x00};
  term_->Key(KeyEsc);
  EXPECT_FALSE(CheckPortReady());
  EXPECT_TRUE(term_->ScriptDone());
}

TEST_F(PrintEngine, SerialInitialisationByte) {
  ScriptedPorts ports;
  const struct {
    std::uint8_t port, baud, parity, data, stop;
    int com;
    int init;
  } cases[] = {
      {PortCom2, 8, 3, 4, 1, 1, 0xFB},  // 9600, Even, 8 bits, One
      {PortCom1, 7, 1, 3, 1, 0, 0xC2},  // the serial form's defaults
      {PortCom1, 0, 0, 0, 0, 0, 0xC2},  // not set: the same defaults
      {PortCom4, 1, 2, 1, 2, 3, 0x0C},  // 110, Odd, 5 bits, Two
  };
  for (const auto& c : cases) {
    CurrentPrinterSettings.Port = c.port;
    CurrentPrinterSettings.BaudRate = c.baud;
    CurrentPrinterSettings.Parity = c.parity;
    CurrentPrinterSettings.DataBits = c.data;
    CurrentPrinterSettings.StopBits = c.stop;
    ports.inits.clear();
    EXPECT_TRUE(CheckPortReady());
    EXPECT_EQ(ports.inits, (std::vector<std::pair<int, int>>{{c.com, c.init}}));
  }
  CurrentPrinterSettings.Port = PortCom2;
  EXPECT_EQ(Print("x\r\n"), "");
  EXPECT_EQ(ports.sent, "x\r\n");
  EXPECT_EQ(ports.ports, std::vector<int>(3, 1));
}

TEST_F(PrintEngine, SerialPortNotReady) {
  ScriptedPorts ports;
  CurrentPrinterSettings.Port = PortCom3;
  const struct {
    SerialStatus status;
    bool ready;
  } cases[] = {
      {{0x60, 0x30}, true},
      {{0x80, 0x20}, true},
      {{0x20, 0x30}, false},  // neither time-out nor shift register empty
      {{0x60, 0x10}, false},  // no data set ready
  };
  for (const auto& c : cases) {
    ports.initStatus = c.status;
    if (!c.ready) ExpectMessage(*term_, "COM3 not ready. Please check!", ' ');
    EXPECT_EQ(CheckPortReady(), c.ready);
  }
  ExpectMessage(*term_, "COM3 not ready. Please check!", ' ');
  Print("x\r\n");
  EXPECT_EQ(ports.sent, "");
  EXPECT_TRUE(term_->ScriptDone());
}

TEST_F(PrintEngine, SerialDestinationOnAPseudoTerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ::setenv("FESTRA_COM2", ::ttyname(slave), 1);
  CurrentPrinterSettings.Port = PortCom2;
  CurrentPrinterSettings.BaudRate = 6;  // 2400
  CurrentPrinterSettings.Parity = 3;
  CurrentPrinterSettings.DataBits = 4;
  CurrentPrinterSettings.StopBits = 2;
  testing::WriteBytes(SpoolFileName, {'[', 'B', 'O', 'N', ']', 'H', 'i', '\r', '\n'});
  SendFileToPrinter(SpoolFileName);
  termios t{};
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B2400);
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);  // CR LF go out as they are
  std::string got;
  char buf[64];
  pollfd p{master, POLLIN, 0};
  while (got.size() < 8 && ::poll(&p, 1, 2000) == 1) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, "{B+}Hi\r\n");
  ::close(master);
  ::close(slave);
}

TEST_F(PrintEngine, MissingFileIsReported) {
  ExpectMessage(*term_, "Unable to find Nothing.Tmp", ' ');
  PrintFile("Nothing.Tmp");
  EXPECT_TRUE(term_->ScriptDone());
}

TEST_F(PrintEngine, JobIsReadBackThroughItsOwnDescriptorNotItsName) {
  testing::CopySamples(dir_, {"fPrint.WIN", "Printer.Cde"});
  ASSERT_TRUE(BeginPrintJob());
  CurrentPrinterSettings.Name = "Test";
  PrintJobLine("the job");
  // Before the job is printed, another program puts a link under its name.
  testing::WriteBytes("other.txt", {'o', 't', 'h', 'e', 'r', '\r', '\n'});
  std::filesystem::rename(SpoolFileName, "moved.tmp");
  std::filesystem::create_symlink("other.txt", SpoolFileName);
  term_->Key(KeyEnter);  // Begin Printing
  EndPrintJob();
  const auto bytes = testing::ReadBytes(out_);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the job\r\n");
  EXPECT_TRUE(term_->ScriptDone());
}

TEST_F(PrintEngine, SpoolFileThatCannotBeCreated) {
  std::filesystem::create_directory(SpoolFileName);
  ExpectMessage(*term_, "Unable to find Printer.Cde", ' ');
  ExpectMessage(*term_, "File Access Denied!", ' ');
  EXPECT_FALSE(BeginPrintJob());
  EXPECT_TRUE(term_->ScriptDone());
}

}  // namespace
}  // namespace festra
