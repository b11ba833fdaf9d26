// The real festra in a pseudo-terminal prints the sample holiday list on LPT1,
// which FESTRA_LPT1 sends to a file: every byte of the printout is checked.
// Then the ways a Linux port fails: commands that fail, never end or take
// nothing, a FIFO whose reader goes away or reads slowly, a command that
// writes to /dev/tty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "config/config_record.h"
#include "print/printer_files.h"
#include "tests/support/other_user.h"
#include "tests/support/print_job_e2e.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

namespace fs = std::filesystem;
using testing::BackInMenu;
using testing::GroupAlive;
using testing::WriteBigHolidayFile;

// The sample FESTRA.DAT in file order for 1995, as printed with a new
// Printer.Dft (Epson codes, box characters made plain). <ESC> is 0x1B; every
// line ends with CR LF.
constexpr const char* Expected = R"(<ESC>E
-----------------------------------------------------------------------------
|                                                                           |
|                          H O L I D A Y   L I S T                          |
|            Festra! Database Management v1.00  (C) 2026 Festra             |
|                                                                           |
-----------------------------------------------------------------------------
<ESC>F
Date      Name                            Code          On/Off  Author Locked
-----------------------------------------------------------------------------
01/01/95  New Year's Day                  NEWYEAR.BBS    On          No
12/31/95  New Year's Eve                  NEWYREVE.BBS   On          No
01/16/95  Martin Luther King Day          MLKDAY.BBS     On          No
02/14/95  Valentine's Day                 VALENTIN.BBS   On          No
02/20/95  Presidents' Day                 PRESDAY.BBS    On          No
03/17/95  St. Patrick's Day               STPATS.BBS     On          No
04/01/95  April Fools' Day                APRFOOL.BBS    On          No
05/14/95  Mother's Day                    MOTHERS.BBS    On          No
05/29/95  Memorial Day                    MEMORIAL.BBS   On          No
06/18/95  Father's Day                    FATHERS.BBS    On          No
07/04/95  Independence Day                JULY4TH.BBS    On          No
09/04/95  Labor Day                       LABORDAY.BBS   On          No
10/09/95  Columbus Day                    COLUMBUS.BBS   On          No
10/31/95  Halloween                       HALLOWEN.BBS   On          No
11/07/95  Election Day                    ELECTION.BBS   Off         No
11/11/95  Veterans Day                    VETERANS.BBS   On          No
11/23/95  Thanksgiving                    THANKS.BBS     On          No
11/24/95  Day after Thanksgiving          THANKS2.BBS    Off         No
12/24/95  Christmas Eve                   XMASEVE.BBS    On          No
12/25/95  Christmas                       XMAS.BBS       On          Yes
12/26/95  Boxing Day                      BOXING.BBS     Off         No
10/13/95  Friday the 13th                 HD3074.BBS     On          No
01/13/95  Friday the 13th                 HD3074.BBS     On          No
04/26/95  Secretaries' Day                HD3225.BBS     On          No
02/28/95  Mardi Gras                      MARDIGRA.BBS   On          No
03/01/95  Ash Wednesday                   ASHWED.BBS     On          No
04/09/95  Palm Sunday                     PALMSUN.BBS    On          No
04/15/95  Passover                        PASSOVER.BBS   On          No
04/13/95  Holy Thursday                   HOLYTHUR.BBS   On          No
04/14/95  Good Friday                     GOODFRI.BBS    On          No
04/16/95  Easter                          EASTER.BBS     On          No
05/21/95  Rogation Sunday                 ROGATION.BBS   On          No
05/25/95  Ascension Day                   ASCENSIO.BBS   On          No
06/04/95  Pentecost                       PENTECOS.BBS   On          No
06/11/95  Trinity Sunday                  TRINITY.BBS    On          No
09/25/95  Rosh Hashanah                   ROSHHASH.BBS   On          No
10/04/95  Yom Kippur                      YOMKIPUR.BBS   On          No
10/18/95  Hanukkah                        HANUKKAH.BBS   On          No

<ESC>EA Total Of 38 Holidays!<ESC>F
)";

std::string ExpectedBytes() {
  std::string out;
  std::istringstream in(Expected);
  for (std::string line; std::getline(in, line);) {
    for (std::size_t at; (at = line.find("<ESC>")) != std::string::npos;)
      line.replace(at, 5, "\x1B");
    out += line + "\r\n";
  }
  return out;
}

class PrintE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::CopySamples(dir_, {"FESTRA.DAT", "Printer.Nme", "Printer.Cde", "fPrint.WIN"});
  }

  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
};

TEST_F(PrintE2e, SampleHolidayListReachesTheFileByteForByte) {
  const fs::path printer = dir_ / "printer.out";
  PtyOptions options;
  options.workdir = dir_.string();
  options.env = {{"FESTRA_TODAY", "1995-06-15"}, {"FESTRA_LPT1", printer.string()}};
  PtySession s(options);
  ASSERT_TRUE(
      s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); }, Millis{10000}));
  ASSERT_TRUE(s.Running()) << s.Output();

  ASSERT_TRUE(Choose(s, "Holiday Database Options")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Add New Holiday", Millis{5000})) << s.ScreenText();
  ASSERT_TRUE(Choose(s, "Print Holidays")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Begin Printing", Millis{10000})) << s.ScreenText();
  EXPECT_TRUE(s.ContainsText("Epson")) << "the new Printer.Dft's printer";
  s.Press("Enter");

  const std::string expected = ExpectedBytes();
  ASSERT_TRUE(s.WaitFor(
      [&](const PtySession& x) {
        std::error_code ec;
        return fs::file_size(printer, ec) >= expected.size() && !x.ContainsText("Begin Printing") &&
               !x.ContainsText("Printing Print.Tmp") && x.ContainsText("Print Holidays");
      },
      Millis{10000}))
      << s.ScreenText();
  EXPECT_EQ(testing::ReadText(printer), expected);
  EXPECT_TRUE(fs::exists(dir_ / "Print.Tmp")) << "the spool file stays";
  EXPECT_EQ(fs::file_size(dir_ / "Printer.Dft"), 60u);

  // A second job is added to the end of the same file.
  ASSERT_TRUE(Choose(s, "Print Holidays")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Begin Printing", Millis{10000})) << s.ScreenText();
  s.Press("Enter");
  EXPECT_TRUE(s.WaitFor(
      [&](const PtySession&) {
        std::error_code ec;
        return fs::file_size(printer, ec) >= 2 * expected.size();
      },
      Millis{10000}));
  s.WaitQuiet(Millis{200});
  EXPECT_EQ(testing::ReadText(printer), expected + expected);
}

// festra in `dir`, LPT1 going to `lpt1`, at its main menu.
std::unique_ptr<PtySession> StartFestra(const fs::path& dir, const std::string& lpt1) {
  PtyOptions options;
  options.workdir = dir.string();
  options.env = {{"FESTRA_TODAY", "1995-06-15"}, {"FESTRA_LPT1", lpt1}};
  auto s = std::make_unique<PtySession>(options);
  EXPECT_TRUE(
      s->WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); }, Millis{10000}));
  EXPECT_TRUE(s->Running()) << s->Output();
  EXPECT_TRUE(Choose(*s, "Holiday Database Options")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("Add New Holiday", Millis{5000})) << s->ScreenText();
  return s;
}

// From the holiday menu: "Print Holidays", then "Begin Printing".
bool PrintHolidays(PtySession& s) {
  if (!Choose(s, "Print Holidays") || !s.WaitForText("Begin Printing", Millis{10000})) return false;
  s.Press("Enter");
  return true;
}

// The pid a print command wrote; the command is killed when the test ends if
// festra has not ended it.
class CommandPid {
 public:
  explicit CommandPid(fs::path file) : file_(std::move(file)) {}
  ~CommandPid() {
    if (Alive()) ::kill(pid_, SIGKILL);
  }
  // Waits for the command to write its pid.
  bool Known() {
    for (int i = 0; i < 500 && pid_ <= 0; ++i) {
      std::ifstream in(file_);
      in >> pid_;
      if (pid_ <= 0) ::usleep(10000);
    }
    return pid_ > 0;
  }
  pid_t Pid() const { return pid_; }
  bool Alive() const {
    if (pid_ <= 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string pid, comm, state;
    return stat >> pid >> comm >> state && state != "Z";
  }

 private:
  fs::path file_;
  pid_t pid_ = -1;
};

TEST_F(PrintE2e, CommandThatFailsIsToldWithItsExitStatus) {
  const struct {
    std::string command;
    std::string message;
  } cases[] = {
      {"|cat >/dev/null; exit 1", "Print failed (exit 1)"},
      {"|sleep 0.3; exit 2", "Print failed (exit 2)"},
      {"|cat > /no/such/dir/x", "Print failed (exit "},  // and the shell's words, below
      {"|echo bad queue >&2; kill -9 $$", "Print failed (signal 9): bad queue"},
  };
  for (const auto& c : cases) {
    auto s = StartFestra(dir_, c.command);
    ASSERT_TRUE(PrintHolidays(*s)) << s->ScreenText();
    EXPECT_TRUE(s->WaitForText(c.message, Millis{10000})) << c.command << "\n" << s->ScreenText();
    if (c.command.find("/no/such/dir") != std::string::npos) {
      EXPECT_TRUE(s->ContainsText(": sh: ")) << s->ScreenText();
      EXPECT_TRUE(s->ContainsText("/no/such/dir/x")) << s->ScreenText();
    }
    EXPECT_FALSE(s->ContainsText("Printer not responding")) << c.command;
    s->Press("Enter");
    EXPECT_TRUE(s->WaitFor(BackInMenu, Millis{5000})) << c.command << "\n" << s->ScreenText();
  }
}

// What a command leaves in a session of its own outlives the job: festra
// adopts it, and reaps it when it ends, while it waits in its menus for keys.
TEST_F(PrintE2e, WhatACommandLeavesBehindIsReapedWhileFestraWaits) {
  CommandPid pid(dir_ / "pid");
  auto s = StartFestra(dir_, "|cat >/dev/null; setsid sh -c 'echo $$ > \"" +
                                 (dir_ / "pid").string() + "\"; sleep 0.5' &");
  ASSERT_TRUE(PrintHolidays(*s)) << s->ScreenText();
  ASSERT_TRUE(pid.Known());
  ASSERT_TRUE(s->WaitFor(BackInMenu, Millis{5000})) << s->ScreenText();
  // No key comes: festra sits in its menu while the process ends.
  const std::string stat = "/proc/" + std::to_string(pid.Pid()) + "/stat";
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    gone = !fs::exists(stat);
    if (!gone) ::usleep(10000);
  }
  EXPECT_TRUE(gone) << "a zombie under festra: " << testing::ReadText(stat);
}

TEST_F(PrintE2e, CommandThatDoesNotEndIsWaitedForUntilEsc) {
  CommandPid pid(dir_ / "pid");
  auto s = StartFestra(dir_, "|echo $$ > '" + (dir_ / "pid").string() + "'; exec sleep 20");
  ASSERT_TRUE(PrintHolidays(*s)) << s->ScreenText();
  ASSERT_TRUE(s->WaitForText("Waiting for print command", Millis{5000})) << s->ScreenText();
  EXPECT_TRUE(s->ContainsText("<ESC> Stop Waiting"));
  ASSERT_TRUE(pid.Known());
  s->Send("x");  // not Esc: the wait goes on
  s->WaitQuiet(Millis{300});
  EXPECT_TRUE(s->ContainsText("Waiting for print command")) << s->ScreenText();
  s->Press("Esc");
  ASSERT_TRUE(s->WaitForText("Print command stopped. Job not finished!", Millis{5000}))
      << s->ScreenText();
  EXPECT_FALSE(pid.Alive());
  s->Press("Enter");
  EXPECT_TRUE(s->WaitFor(BackInMenu, Millis{5000})) << s->ScreenText();
}

TEST_F(PrintE2e, CommandThatTakesNothingNeverFreezesTheScreen) {
  WriteBigHolidayFile(dir_);
  CommandPid pid(dir_ / "pid");
  auto s = StartFestra(dir_, "|echo $$ > '" + (dir_ / "pid").string() + "'; exec sleep 600");
  ASSERT_TRUE(PrintHolidays(*s)) << s->ScreenText();
  ASSERT_TRUE(pid.Known());
  ASSERT_TRUE(s->WaitForText("<ANY KEY> Abort Print Job", Millis{5000})) << s->ScreenText();
  // A key is answered at once while the port takes nothing ...
  s->Send("x");
  ASSERT_TRUE(s->WaitForText("Abort Print Job?", Millis{2000})) << s->ScreenText();
  s->Press("Enter");  // No
  // ... and after a while festra asks about the printer.
  ASSERT_TRUE(s->WaitForText("Printer not responding. Please check!", Millis{15000}))
      << s->ScreenText();
  s->Press("Esc");
  EXPECT_TRUE(s->WaitFor(BackInMenu, Millis{5000})) << s->ScreenText();
  EXPECT_FALSE(pid.Alive());  // the aborted job's command is stopped
}

// festra ended by a signal while a command prints: the command's whole group
// (the shell and what it started) ends with it, whether festra was still
// writing the job into a command that takes nothing or waiting for the
// command to end.
TEST_F(PrintE2e, EndSignalEndsTheRunningPrintCommand) {
  WriteBigHolidayFile(dir_);
  const struct {
    int sig;
    bool writing;  // else the whole job was taken and festra waits for the end
  } cases[] = {{SIGTERM, true}, {SIGHUP, false}, {SIGINT, true}, {SIGUSR1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.sig) + (c.writing ? " while writing" : " waiting"));
    const fs::path pidFile = dir_ / ("pid" + std::to_string(c.sig));
    CommandPid pid(pidFile);
    const std::string record = "echo $$ > '" + pidFile.string() + "'; ";
    auto s =
        StartFestra(dir_, "|" + record + (c.writing ? "" : "cat >/dev/null; ") + "sleep 600; :");
    ASSERT_TRUE(PrintHolidays(*s)) << s->ScreenText();
    ASSERT_TRUE(pid.Known());
    ASSERT_TRUE(s->WaitForText(
        c.writing ? "<ANY KEY> Abort Print Job" : "Waiting for print command", Millis{10000}))
        << s->ScreenText();
    s->WaitQuiet(Millis{200});
    ASSERT_TRUE(GroupAlive(pid.Pid()));

    ASSERT_EQ(::kill(s->Pid(), c.sig), 0);
    const ExitStatus end = s->WaitExit(Millis{5000});
    EXPECT_TRUE(end.exited && end.code == 128 + c.sig)
        << end.code << " " << end.signal << (end.timedOut ? " timed out" : "");
    bool gone = false;
    for (int i = 0; i < 300 && !(gone = !GroupAlive(pid.Pid())); ++i) ::usleep(10000);
    EXPECT_TRUE(gone) << "the print command outlived festra";
    if (!gone) ::kill(-pid.Pid(), SIGKILL);
  }
}

// The spool files of a job festra is printing for a user who may not write
// the data directory: its own private ones in $TMPDIR.
std::vector<fs::path> PrivateSpoolFiles(const fs::path& tmp) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(tmp))
    if (entry.path().filename().string().rfind("festra-print-", 0) == 0)
      found.push_back(entry.path());
  return found;
}

// festra ended by a signal in the middle of a job that went to a private
// spool file (the data directory may not be written): the file goes with it,
// and the terminal is given back.
TEST_F(PrintE2e, EndSignalRemovesThePrivateSpoolFile) {
  WriteBigHolidayFile(dir_);
  // What festra would otherwise make at its start and before the first job.
  const ConfigBytes ini = EncodeConfigRecord(ConfigRecord{});
  testing::WriteBytes(dir_ / "FESTRA.INI", {ini.begin(), ini.end()});
  const auto dft = EncodePrinterSettings(DefaultPrinterSettings());
  testing::WriteBytes(dir_ / "Printer.Dft", {dft.begin(), dft.end()});
  const fs::path tmp = dir_ / "tmp";
  fs::create_directory(tmp);
  testing::HandToOtherUser(tmp);
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir_, readOnly);
  struct Writable {  // for the scratch directory's own clean-up
    fs::path dir;
    ~Writable() { fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add); }
  } writable{dir_};
  const testing::ReachableProgram festra(std::getenv("FESTRA_BINARY"));
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    PtyOptions options;
    options.workdir = dir_.string();
    options.env = {{"FESTRA_TODAY", "1995-06-15"},
                   {"FESTRA_LPT1", "|exec sleep 600"},
                   {"TMPDIR", tmp.string()}};
    if (::geteuid() == 0) {
      options.user = {{testing::OtherUid(), testing::OtherGid()}};
      options.argv = {festra.Path().string()};
    }
    PtySession s(options);
    ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); },
                          Millis{10000}));
    ASSERT_TRUE(s.Running()) << s.Output();
    ASSERT_TRUE(Choose(s, "Holiday Database Options")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("Add New Holiday", Millis{5000})) << s.ScreenText();
    ASSERT_TRUE(PrintHolidays(s)) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("<ANY KEY> Abort Print Job", Millis{10000})) << s.ScreenText();
    EXPECT_TRUE(s.ContainsText("festra-print-")) << s.ScreenText();
    ASSERT_EQ(PrivateSpoolFiles(tmp).size(), 1u);
    EXPECT_FALSE(fs::exists(dir_ / "Print.Tmp"));

    ASSERT_EQ(::kill(s.Pid(), sig), 0);
    const ExitStatus end = s.WaitExit(Millis{5000});
    EXPECT_TRUE(end.exited && end.code == 128 + sig)
        << end.code << " " << end.signal << (end.timedOut ? " timed out" : "");
    EXPECT_TRUE(PrivateSpoolFiles(tmp).empty());
    EXPECT_TRUE(s.CookedMode());
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.CursorVisible());
  }
}

TEST_F(PrintE2e, FifoWhoseReaderGoesAwayIsAPrinterError) {
  WriteBigHolidayFile(dir_);
  const fs::path fifo = dir_ / "printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // not festra's
  ASSERT_GE(reader, 0);
  auto s = StartFestra(dir_, fifo.string());
  ASSERT_TRUE(PrintHolidays(*s)) << s->ScreenText();
  // The FIFO fills, then its reader goes.
  int held = 0;
  for (int i = 0; i < 500 && held < 60000; ++i) {
    ::usleep(10000);
    ::ioctl(reader, FIONREAD, &held);
  }
  ASSERT_GE(held, 60000);
  ::close(reader);
  ASSERT_TRUE(s->WaitForText("Printer not responding. Please check!", Millis{5000}))
      << s->ScreenText();
  s->Press("Esc");
  EXPECT_TRUE(s->WaitFor(BackInMenu, Millis{5000})) << s->ScreenText();
  EXPECT_TRUE(s->Running());  // SIGPIPE did not end it
}

TEST_F(PrintE2e, CommandCannotDrawOnTheScreen) {
  const fs::path out = dir_ / "printer.out";
  auto s = StartFestra(dir_, "|echo DRAWN OVER > /dev/tty; cat > '" + out.string() + "'");
  ASSERT_TRUE(PrintHolidays(*s)) << s->ScreenText();
  const std::string expected = ExpectedBytes();
  ASSERT_TRUE(s->WaitFor(
      [&](const PtySession& x) {
        std::error_code ec;
        return fs::file_size(out, ec) >= expected.size() && BackInMenu(x);
      },
      Millis{10000}))
      << s->ScreenText();
  s->WaitQuiet(Millis{200});
  EXPECT_EQ(testing::ReadText(out), expected);
  EXPECT_EQ(s->Output().find("DRAWN OVER"), std::string::npos);
}

// A FIFO whose reader takes 200 bytes a second frees no whole page of the
// pipe for long: festra's writes fail all that time, yet the reader is
// responding, and nothing is said about the printer.
TEST_F(PrintE2e, SlowFifoReaderIsNotCalledDead) {
  // Two samples' worth of holidays: a printout larger than the pipe's page.
  const std::vector<std::uint8_t> one = testing::ReadBytes(dir_ / "FESTRA.DAT");
  std::vector<std::uint8_t> two = one;
  two.insert(two.end(), one.begin(), one.end());
  testing::WriteBytes(dir_ / "FESTRA.DAT", two);
  const fs::path fifo = dir_ / "printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // not festra's
  ASSERT_GE(reader, 0);
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);  // one page
  auto s = StartFestra(dir_, fifo.string());
  ASSERT_TRUE(PrintHolidays(*s)) << s->ScreenText();
  std::string got;
  char buf[4096];
  auto take = [&](std::size_t most) {
    const ssize_t n = ::read(reader, buf, std::min(most, sizeof buf));
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
  };
  // 12 seconds at 200 bytes a second, longer than festra's patience.
  for (int i = 0; i < 120; ++i) {
    take(20);
    s->Pump(Millis{100});
    ASSERT_FALSE(s->ContainsText("Printer not responding")) << "after " << got.size() << " bytes";
  }
  EXPECT_LT(got.size(), 4096u);
  ASSERT_TRUE(s->WaitFor(
      [&](const PtySession& x) {
        take(sizeof buf);
        return BackInMenu(x) && got.find("Holidays!") != std::string::npos;
      },
      Millis{10000}))
      << s->ScreenText();
  EXPECT_GT(got.size(), 6000u);
  EXPECT_EQ(got.substr(got.size() - 13),
            "Holidays!\x1B"
            "F\r\n");
  ::close(reader);
}

// A serial printer at 110 baud on a pseudo-terminal takes 10 characters a
// second. The pseudo-terminal counts nothing it holds and frees room only a
// page at a time, for minutes none at all; yet the line is printing at its
// speed, and nothing is said about the printer.
TEST_F(PrintE2e, SlowSerialLineOnAPseudoTerminalIsNotCalledDead) {
  WriteBigHolidayFile(dir_);  // more than the pseudo-terminal holds
  PrinterSettings settings = DefaultPrinterSettings();
  settings.Port = PortCom1;
  settings.BaudRate = 1;  // 110
  settings.Parity = 1;    // None
  settings.DataBits = 4;  // 8
  settings.StopBits = 2;  // Two: 11 bits a character
  const auto dft = EncodePrinterSettings(settings);
  testing::WriteBytes(dir_ / "Printer.Dft", {dft.begin(), dft.end()});
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(master, &raw), 0);
  ::cfmakeraw(&raw);  // the printer keeps every byte
  ASSERT_EQ(::tcsetattr(master, TCSANOW, &raw), 0);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  PtyOptions options;
  options.workdir = dir_.string();
  options.env = {{"FESTRA_TODAY", "1995-06-15"}, {"FESTRA_COM1", ::ttyname(slave)}};
  PtySession s(options);
  ASSERT_TRUE(
      s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); }, Millis{10000}));
  ASSERT_TRUE(Choose(s, "Holiday Database Options")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Add New Holiday", Millis{5000})) << s.ScreenText();
  ASSERT_TRUE(PrintHolidays(s)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("<ANY KEY> Abort Print Job", Millis{5000})) << s.ScreenText();
  // 12 seconds at 10 characters a second, longer than festra's patience.
  std::size_t got = 0;
  char c;
  for (int i = 0; i < 120; ++i) {
    if (::read(master, &c, 1) == 1) ++got;
    s.Pump(Millis{100});
    ASSERT_FALSE(s.ContainsText("Printer not responding")) << "after " << got << " bytes";
  }
  EXPECT_GT(got, 100u);
  EXPECT_TRUE(s.ContainsText("<ANY KEY> Abort Print Job")) << s.ScreenText();  // still printing
  s.Send("x");
  ASSERT_TRUE(s.WaitForText("Abort Print Job?", Millis{2000})) << s.ScreenText();
  s.Press("Up").Press("Enter");  // Yes
  EXPECT_TRUE(s.WaitFor(BackInMenu, Millis{5000})) << s.ScreenText();
  ::close(master);
  ::close(slave);
}

TEST_F(PrintE2e, CommandFailuresAreToldAsTheyAre) {
  const struct {
    std::string command;
    std::vector<std::pair<std::string, std::string>> env;
    std::string message;  // empty: the job finishes
  } cases[] = {
      // A command that closes its input unread and fails.
      {"|exec 0<&-; sleep 0.1; exit 3", {}, "Print failed (exit 3)"},
      // SIGPIPE is at its default in the command (bit 13 of the ignored signals).
      {"|m=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status); "
       "[ $((0x$m & 0x1000)) -eq 0 ] || { echo SIGPIPE ignored >&2; exit 4; }; cat >/dev/null",
       {},
       ""},
      // The error line in the locale's character set (ISO-8859-1: 0xE4 is "a"
      // with diaeresis), whatever the terminal's.
      {"|printf 'lp: Ger\\344t fehlt\\n' >&2; exit 1",
       {{"LC_ALL", "de_DE.ISO-8859-1"}, {"FESTRA_CHARSET", "UTF-8"}},
       "Print failed (exit 1): lp: Ger\u00e4t fehlt"},
  };
  for (const auto& c : cases) {
    PtyOptions options;
    options.workdir = dir_.string();
    options.env = {{"FESTRA_TODAY", "1995-06-15"}, {"FESTRA_LPT1", c.command}};
    for (const auto& [name, value] : c.env) options.env[name] = value;
    PtySession s(options);
    ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); },
                          Millis{10000}));
    ASSERT_TRUE(Choose(s, "Holiday Database Options")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("Add New Holiday", Millis{5000})) << s.ScreenText();
    ASSERT_TRUE(PrintHolidays(s)) << s.ScreenText();
    if (!c.message.empty()) {
      EXPECT_TRUE(s.WaitForText(c.message, Millis{10000})) << c.command << "\n" << s.ScreenText();
      s.Press("Enter");
    }
    EXPECT_TRUE(s.WaitFor(BackInMenu, Millis{5000})) << c.command << "\n" << s.ScreenText();
    EXPECT_FALSE(s.ContainsText("Print failed")) << c.command << "\n" << s.ScreenText();
  }
}

}  // namespace
}  // namespace festra::e2e
