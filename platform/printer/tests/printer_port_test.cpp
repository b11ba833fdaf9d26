#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os/command_groups.h"
#include "platform/printer/print_command.h"
#include "platform/printer/system_printer_ports.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;

class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 4; ++n) {
      ::unsetenv(("FESTRA_LPT" + std::to_string(n)).c_str());
      ::unsetenv(("FESTRA_COM" + std::to_string(n)).c_str());
    }
  }
  void TearDown() override { ports_.EndJob(); }
  void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
  void Print(int port, const std::string& text) {
    for (unsigned char c : text) ASSERT_EQ(ports_.LptPrintChar(port, c), 0x90) << "at " << c;
  }

  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
  SystemPrinterPorts ports_;
};

TEST_F(PrinterPortTest, SettingsAndDefaults) {
  Set("FESTRA_LPT2", "/tmp/out.prn");
  Set("FESTRA_COM3", "|lp -d office");
  Set("FESTRA_LPT3", "");  // empty counts as unset
  const struct {
    bool serial;
    int port;
    const char* where;
  } cases[] = {
      {false, 0, "/dev/lp0"},  {false, 1, "/tmp/out.prn"}, {false, 2, "/dev/lp2"},
      {false, 3, "/dev/lp3"},  {true, 0, "/dev/ttyS0"},    {true, 2, "|lp -d office"},
      {true, 3, "/dev/ttyS3"},
  };
  for (const auto& c : cases) EXPECT_EQ(PortDestination(c.serial, c.port), c.where);
}

TEST(PrinterStatusFromLp, InvertsAcknowledgeAndError) {
  const struct {
    int lp;
    std::uint8_t bios;
  } cases[] = {
      {0xD8, 0x90},  // idle and on line: not busy, selected
      {0x58, 0x10},  // busy
      {0x60, 0x28},  // out of paper, error line down
      {0xC8, 0x80},  // off line
      {0x07, 0x48},  // the low bits are not status
  };
  for (const auto& c : cases) EXPECT_EQ(PrinterStatusFromLp(c.lp), c.bios) << c.lp;
}

TEST_F(PrinterPortTest, FileIsCreatedAndEachJobAppends) {
  const fs::path out = dir_ / "printer.out";
  Set("FESTRA_LPT2", out.string());
  EXPECT_EQ(ports_.LptReadStatus(1), 0x90);
  EXPECT_TRUE(fs::exists(out));
  Print(1, "AB\r\n");
  Print(1, "C");  // no line end: held until the job ends
  ports_.EndJob();
  EXPECT_EQ(testing::ReadText(out), "AB\r\nC");
  Print(1, "\x0C\xDA\r\n");
  ports_.EndJob();
  EXPECT_EQ(testing::ReadText(out), "AB\r\nC\x0C\xDA\r\n");
}

TEST_F(PrinterPortTest, UnopenableDestinationIsNotReady) {
  Set("FESTRA_LPT3", (dir_ / "no-such-dir" / "x").string());
  Set("FESTRA_COM4", (dir_ / "no-such-dir" / "y").string());
  EXPECT_EQ(ports_.LptReadStatus(2), 0x08);
  EXPECT_EQ(ports_.LptPrintChar(2, 'A'), 0x08);
  const SerialStatus s = ports_.ComInit(3, 0xC2);
  EXPECT_EQ(s.Line & 0xC0, 0x80);
  EXPECT_EQ(s.Modem & 0x20, 0);
  EXPECT_EQ(ports_.ComSendChar(3, 'A') & 0x9E, 0x9E);
  // A path under /dev names a device, which is never made as a plain file.
  Set("FESTRA_LPT4", "/dev/festra-no-such-printer");
  EXPECT_EQ(ports_.LptReadStatus(3), 0x08);
  EXPECT_FALSE(fs::exists("/dev/festra-no-such-printer"));
}

// Keeps what the program writes to standard output and error while it lives.
class OutputCapture {
 public:
  explicit OutputCapture(const fs::path& file) {
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved1_ = ::dup(1);
    saved2_ = ::dup(2);
    ::dup2(fd_, 1);
    ::dup2(fd_, 2);
  }
  ~OutputCapture() {
    ::dup2(saved1_, 1);
    ::dup2(saved2_, 2);
    ::close(saved1_);
    ::close(saved2_);
    ::close(fd_);
  }

 private:
  int fd_, saved1_, saved2_;
};

using Clock = std::chrono::steady_clock;

// Sends `text` to LPT1 whatever the port says, lets everything held go, ends
// the output and waits for the command: how it ended.
CommandEnd RunJob(SystemPrinterPorts& ports, const std::string& text) {
  EXPECT_EQ(ports.LptReadStatus(0), 0x90);
  for (unsigned char c : text) ports.LptPrintChar(0, c);
  EXPECT_EQ(ports.WaitUntilEmpty(false, 0, 50), PortWait::Ready);  // the job is made
  ports.EndOutput(false, 0);
  const auto end = ports.CommandState(false, 0, 5000);
  EXPECT_TRUE(end.has_value());
  return end.value_or(CommandEnd{});
}

// Whether a process is left in the process group `pgid`.
bool GroupLives(pid_t pgid) {
  return ::kill(-pgid, 0) == 0 || errno != ESRCH;
}

pid_t ReadPid(const fs::path& file) {
  pid_t pid = 0;
  for (int i = 0; i < 500 && pid <= 0; ++i) {
    std::ifstream(file) >> pid;
    if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pid;
}

TEST_F(PrinterPortTest, CommandGetsTheWholeJobOnlyWhenItIsComplete) {
  const fs::path out = dir_ / "piped.out";
  const fs::path screen = dir_ / "screen.out";
  Set("FESTRA_LPT1", "|cat > '" + out.string() + "'; echo noise; echo more noise >&2");
  {
    OutputCapture capture(screen);
    const std::string line = std::string(78, 'x') + "\r\n";
    std::string job;
    for (int i = 0; i < 1000; ++i) job += line;  // 80 KB, more than a pipe holds
    for (unsigned char c : job) ASSERT_EQ(ports_.LptPrintChar(0, c), 0x90);
    EXPECT_FALSE(fs::exists(out)) << "the command started before the job was complete";
    ASSERT_EQ(ports_.WaitUntilEmpty(false, 0, 0), PortWait::Ready);
    ports_.EndOutput(false, 0);
    const auto end = ports_.CommandState(false, 0, 5000);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->state, CommandEnd::State::Exited);
    EXPECT_EQ(end->Code, 0);
    EXPECT_EQ(end->FirstLine, "more noise");  // its error output is kept, not shown
    EXPECT_EQ(ports_.WaitUntilEmpty(false, 0, 0), PortWait::Ready);
    ports_.EndJob();
    EXPECT_EQ(testing::ReadText(out), job);
  }
  EXPECT_EQ(testing::ReadText(screen), "");
  // The next job runs the command again.
  EXPECT_EQ(RunJob(ports_, "job 2\r\n").Code, 0);
  ports_.EndJob();
  EXPECT_EQ(testing::ReadText(out), "job 2\r\n");
  // A job that ends before its output is complete never reaches the command.
  Print(0, "partial\r\n");
  ports_.EndJob();
  EXPECT_EQ(testing::ReadText(out), "job 2\r\n");
}

TEST_F(PrinterPortTest, CommandEndIsTold) {
  using State = CommandEnd::State;
  const struct {
    const char* command;
    State state;
    int code;               // -1: any but 0 (the shell chooses)
    const char* firstLine;  // what its first error line holds
  } cases[] = {
      {"cat >/dev/null; exit 1", State::Exited, 1, ""},
      {"sleep 0.3; exit 2", State::Exited, 2, ""},  // reads nothing, ends after the job
      {"exec 0<&-; sleep 0.1; exit 3", State::Exited, 3, ""},
      {"cat > /no/such/dir/x", State::Exited, -1, "/no/such/dir/x"},
      {"printf '\\n  first \\nsecond\\n' >&2; kill -9 $$", State::Signalled, 9, "first"},
      // Its own session, with no terminal: it can neither read keys nor draw.
      {"test \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ || exit 5; cat >/dev/null", State::Exited, 0,
       ""},
      {"echo x > /dev/tty || exit 6", State::Exited, 6, "/dev/tty"},
      // SIGPIPE at its default, though the program ignores it (bit 13 of the
      // mask of ignored signals).
      {"m=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status); [ $((0x$m & 0x1000)) -eq 0 ]",
       State::Exited, 0, ""},
  };
  for (const auto& c : cases) {
    Set("FESTRA_LPT1", std::string("|") + c.command);
    const CommandEnd end = RunJob(ports_, "x\r\n");
    EXPECT_EQ(end.state, c.state) << c.command;
    if (c.code >= 0) {
      EXPECT_EQ(end.Code, c.code) << c.command;
    } else {
      EXPECT_NE(end.Code, 0) << c.command;
    }
    EXPECT_NE(end.FirstLine.find(c.firstLine), std::string::npos)
        << c.command << ": " << end.FirstLine;
    if (*c.firstLine == '\0' && c.state == State::Exited) {
      EXPECT_EQ(end.FirstLine, "") << c.command;
    }
    ports_.EndJob();
  }
}

TEST(CommandErrorLine, IsReadInTheLocalesCharacterSet) {
  const struct {
    std::string errors, codeset, line;
  } cases[] = {
      {"lp: Ger\xC3\xA4t \xE2\x80\x9Cx\xE2\x80\x9D fehlt\n", "UTF-8", "lp: Ger\x84t ?x? fehlt"},
      {"lp: Ger\xE4t fehlt\n", "ISO-8859-1", "lp: Ger\x84t fehlt"},
      {"lp: Ger\xE4t fehlt\n", "ANSI_X3.4-1968", "lp: Ger?t fehlt"},
      {"lp: 25\x9C"
       "C\n",
       "KOI8-R",
       "lp: 25\xF8"
       "C"},
      {"lp: Ger\x84t fehlt\n", "CP437", "lp: Ger\x84t fehlt"},
      {"\n \t first\t\r\nsecond\n", "UTF-8", "first"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandErrorLine(c.errors, c.codeset), c.line) << c.codeset;
}

TEST_F(PrinterPortTest, CommandThatDoesNotReadALongJobStallsNeverWaiting) {
  // The shell ignores SIGTERM and so does its sleep: only SIGKILL ends them.
  Set("FESTRA_LPT1", "|trap '' TERM; sleep 600");
  ASSERT_EQ(ports_.LptReadStatus(0), 0x90);
  const auto start = Clock::now();
  const std::string line = std::string(78, 'x') + "\r\n";
  for (int i = 0; i < 1000; ++i)  // 80 KB, more than a pipe would hold
    for (unsigned char c : line) ASSERT_EQ(ports_.LptPrintChar(0, c), 0x90);
  ASSERT_EQ(ports_.WaitUntilEmpty(false, 0, 0), PortWait::Ready);
  ports_.EndOutput(false, 0);
  const auto waited = Clock::now();
  EXPECT_EQ(ports_.WaitUntilEmpty(false, 0, 100), PortWait::Stalled);
  EXPECT_GE(Clock::now() - waited, std::chrono::milliseconds(90));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  ASSERT_TRUE(ports_.CommandState(false, 0, 0)->Running());
  ports_.StopCommand(false, 0);
  const auto end = ports_.CommandState(false, 0, 0);
  EXPECT_EQ(end->state, CommandEnd::State::Signalled);
  EXPECT_EQ(end->Code, 9);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// How far the command has read its job is how much it took: one that reads
// slowly is moving, and has its job once what is left would fit in a pipe.
TEST_F(PrinterPortTest, CommandReadingItsJobSlowlyIsMoving) {
  Set("FESTRA_LPT1",
      "|i=0; while [ $i -lt 13 ]; do dd bs=8192 count=1 of=/dev/null 2>/dev/null; sleep 0.05; "
      "i=$((i + 1)); done");
  ASSERT_EQ(ports_.LptReadStatus(0), 0x90);
  for (int i = 0; i < 100 * 1024; ++i) ASSERT_EQ(ports_.LptPrintChar(0, 'x'), 0x90);
  ports_.EndOutput(false, 0);
  std::vector<PortWait> seen;
  for (int i = 0; i < 200; ++i) {
    const PortWait w = ports_.WaitUntilEmpty(false, 0, 50);
    if (seen.empty() || seen.back() != w) seen.push_back(w);
    if (w != PortWait::Moving && w != PortWait::Stalled) break;
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(std::find(seen.begin(), seen.end(), PortWait::Moving), seen.end());
  EXPECT_TRUE(seen.back() == PortWait::CommandRunning || seen.back() == PortWait::Ready)
      << int(seen.back());
  EXPECT_EQ(ports_.CommandState(false, 0, 5000)->Code, 0);
}

// The command is what its whole process group does: a shell that has ended
// while what it started in the background goes on is still running, and
// stopping it stops all of it, whatever it ignores.
TEST_F(PrinterPortTest, CommandIsItsWholeProcessGroup) {
  const fs::path out = dir_ / "late.out";
  const fs::path pid = dir_ / "pid";
  // (A job in the background reads /dev/null unless its input is given again.)
  Set("FESTRA_LPT1", "|echo $$ > '" + pid.string() + "'; exec 3<&0; { sleep 0.5; cat > '" +
                         out.string() + "'; } <&3 &");
  EXPECT_EQ(RunJob(ports_, "late\r\n").Code, 0);
  EXPECT_EQ(testing::ReadText(out), "late\r\n");  // waited for until the group ended
  ports_.EndJob();

  fs::remove(pid);
  Set("FESTRA_LPT1", "|echo $$ > '" + pid.string() + "'; { trap '' TERM; sleep 600; } &");
  ASSERT_EQ(ports_.LptReadStatus(0), 0x90);
  ports_.EndOutput(false, 0);
  const pid_t group = ReadPid(pid);
  ASSERT_GT(group, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the shell has ended
  EXPECT_TRUE(ports_.CommandState(false, 0, 0)->Running());
  EXPECT_TRUE(GroupLives(group));
  ports_.StopCommand(false, 0);
  EXPECT_FALSE(ports_.CommandState(false, 0, 0)->Running());
  EXPECT_FALSE(GroupLives(group));
}

// The state letter of process `pid` in /proc and its parent; "" when it is gone.
std::string ProcessState(pid_t pid, pid_t& parent) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return "";
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  std::string state;
  rest >> state >> parent;
  return state;
}

// A process that a command leaves in a session of its own is no longer in
// the command's group; the program adopts it all the same, and reaps it once
// it has ended, so that jobs leave no zombies behind.
TEST_F(PrinterPortTest, WhatACommandLeavesInItsOwnSessionIsReaped) {
  const fs::path pid = dir_ / "pid";
  Set("FESTRA_LPT1",
      "|setsid sh -c 'echo $$ > \"" + pid.string() + "\"; sleep 0.2' & cat >/dev/null");
  for (int job = 0; job < 2; ++job) {
    fs::remove(pid);
    EXPECT_EQ(RunJob(ports_, "x\r\n").Code, 0);
    const pid_t left = ReadPid(pid);
    ASSERT_GT(left, 0);
    pid_t parent = 0;
    std::string state;
    for (int i = 0; i < 300 && (state = ProcessState(left, parent)) != "Z" && !state.empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!state.empty()) {
      EXPECT_EQ(state, "Z");
      EXPECT_EQ(parent, ::getpid());  // adopted
    }
    ports_.EndJob();
    EXPECT_EQ(ProcessState(left, parent), "") << "job " << job << " left a zombie";
  }
}

// What the handler of a signal that ends the program does: every command
// group kept is sent SIGTERM and, what ignores it, SIGKILL after a moment.
TEST_F(PrinterPortTest, EndingTheProgramEndsEveryCommandGroup) {
  const fs::path pid = dir_ / "pid";
  Set("FESTRA_LPT1", "|echo $$ > '" + pid.string() + "'; trap '' TERM; sleep 600 & sleep 600");
  ASSERT_EQ(ports_.LptReadStatus(0), 0x90);
  ports_.EndOutput(false, 0);
  const pid_t group = ReadPid(pid);
  ASSERT_GT(group, 0);
  const auto start = Clock::now();
  EndCommandGroups();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
  // What SIGKILL hit is gone once it has been reaped.
  EXPECT_TRUE(ports_.CommandState(false, 0, 1000).has_value());
  EXPECT_FALSE(GroupLives(group));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));  // SIGTERM had its second
}

TEST_F(PrinterPortTest, ReaderThatGoesAwayRefusesWithoutEndingTheProgram) {
  // A FIFO whose reader reads a little and goes.
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Set("FESTRA_LPT2", fifo.string());
  EXPECT_EQ(ports_.LptReadStatus(1), 0x08);      // no reader yet
  EXPECT_FALSE(ports_.DeviceMissing(false, 1));  // but it is there
  ports_.EndJob();
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(ports_.LptReadStatus(1), 0x90);
  for (unsigned char c : std::string("abc\r\n")) EXPECT_EQ(ports_.LptPrintChar(1, c), 0x90);
  char buf[8];
  EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
  ::close(reader);
  EXPECT_EQ(ports_.LptPrintChar(1, 'd'), 0x90);   // held
  EXPECT_EQ(ports_.LptPrintChar(1, '\n'), 0x08);  // the write fails
  EXPECT_EQ(ports_.LptPrintChar(1, 'B'), 0x08);   // and goes on failing
  EXPECT_EQ(ports_.WaitUntilEmpty(false, 1, 0), PortWait::Refused);
  EXPECT_FALSE(ports_.CommandState(false, 1, 0).has_value());  // no command there
}

// A FIFO whose reader takes a little at a time frees no room for a while,
// yet it is moving; one whose reader takes nothing is stalled.
TEST_F(PrinterPortTest, FifoReaderProgressShowsThoughNoRoomIsFreed) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Set("FESTRA_LPT1", fifo.string());
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  ASSERT_EQ(ports_.LptReadStatus(0), 0x90);
  for (int i = 0; i < 8191; ++i) ports_.LptPrintChar(0, 'x');
  ports_.LptPrintChar(0, '\n');
  const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
  int held = 0;
  ASSERT_EQ(::ioctl(reader, FIONREAD, &held), 0);
  ASSERT_EQ(held, capacity);                                         // full
  EXPECT_EQ(ports_.WaitUntilEmpty(false, 0, 20), PortWait::Moving);  // it took the first page
  EXPECT_EQ(ports_.WaitUntilEmpty(false, 0, 20), PortWait::Stalled);
  char buf[200];
  ASSERT_EQ(::read(reader, buf, sizeof buf), 200);  // not a whole page
  EXPECT_EQ(ports_.WaitUntilEmpty(false, 0, 20), PortWait::Moving);
  EXPECT_EQ(ports_.WaitUntilEmpty(false, 0, 20), PortWait::Stalled);
  ::close(reader);
}

// A command port whose job has nowhere to be made says why, and takes the
// next job once it can be made.
TEST_F(PrinterPortTest, NoJobFileIsToldWithTheSystemsReason) {
  Set("FESTRA_LPT1", "|cat >/dev/null");
  // The same calls once with room: with no descriptor left the sanitizers
  // could check no object they have not seen.
  EXPECT_EQ(ports_.NoJobFile(false, 0), std::nullopt);
  EXPECT_EQ(ports_.LptReadStatus(0), 0x90);
  ports_.EndJob();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> used;  // every descriptor the limit allows
  for (int fd; (fd = ::dup(0)) >= 0;) used.push_back(fd);
  const auto reason = ports_.NoJobFile(false, 0);
  const std::uint8_t status = ports_.LptReadStatus(0);
  for (int fd : used) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(reason, "Too many open files");
  EXPECT_EQ(status, 0x08);
  EXPECT_EQ(ports_.NoJobFile(false, 0), std::nullopt);
  EXPECT_EQ(ports_.LptReadStatus(0), 0x90);
  Set("FESTRA_LPT2", (dir_ / "no-such-dir" / "out").string());
  EXPECT_EQ(ports_.NoJobFile(false, 1), std::nullopt);  // no command: nothing to say
}

TEST_F(PrinterPortTest, MissingDeviceIsToldApartFromOtherFailures) {
  Set("FESTRA_LPT1", "/dev/festra-no-such-printer");
  Set("FESTRA_LPT2", (dir_ / "no-such-dir" / "out").string());
  Set("FESTRA_COM1", "|lp");
  EXPECT_TRUE(ports_.DeviceMissing(false, 0));
  EXPECT_FALSE(ports_.DeviceMissing(false, 1));  // a file, in a directory to be made
  EXPECT_FALSE(ports_.DeviceMissing(true, 0));
  // A link to a device that is not there, or into /dev, is that device:
  // never made as a plain file there (whoever runs the test).
  const std::string absent = "/dev/festra-no-such-printer-" + std::to_string(::getpid());
  fs::create_symlink(absent, dir_ / "printer");
  fs::create_symlink("/dev", dir_ / "devices");
  Set("FESTRA_LPT3", (dir_ / "printer").string());
  Set("FESTRA_COM2", (dir_ / "devices" / fs::path(absent).filename()).string());
  EXPECT_TRUE(ports_.DeviceMissing(false, 2));
  EXPECT_TRUE(ports_.DeviceMissing(true, 1));
  EXPECT_EQ(ports_.LptPrintChar(2, 'A'), 0x08);
  EXPECT_FALSE(fs::exists(absent));
  // A link to a file that is not there yet is followed and the file made.
  fs::create_symlink(dir_ / "jobs.prn", dir_ / "to-file");
  Set("FESTRA_COM3", (dir_ / "to-file").string());
  EXPECT_FALSE(ports_.DeviceMissing(true, 2));
  EXPECT_TRUE(fs::exists(dir_ / "jobs.prn"));
  // An unset port goes to its default device.
  if (!fs::exists("/dev/lp3")) {
    EXPECT_TRUE(ports_.DeviceMissing(false, 3));
  }
}

struct Pty {
  Pty() {
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    name = ::ttyname(slave);
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  termios Settings() const {
    termios t{};
    EXPECT_EQ(::tcgetattr(slave, &t), 0);
    return t;
  }
  std::string Read(std::size_t want) const {
    std::string got;
    char buf[256];
    while (got.size() < want) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  int master = -1, slave = -1;
  std::string name;
};

TEST(LineSettingsFromInit, DecodesEveryField) {
  const struct {
    std::uint8_t init;
    speed_t speed;
    tcflag_t size;
    tcflag_t parity;  // PARENB and PARODD
    bool twoStops;
  } cases[] = {
      {0xC2, B4800, CS7, 0, false},
      {0xFB, B9600, CS8, PARENB, false},
      {0x0D, B110, CS6, PARENB | PARODD, true},
      {0x94, B1200, CS5, 0, true},  // parity 10 is no parity too
      {0x23, B150, CS8, 0, false},
  };
  for (const auto& c : cases) {
    termios t{};
    t.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS;
    t.c_oflag = OPOST | ONLCR;
    t.c_iflag = IXON | ICRNL;
    ASSERT_TRUE(LineSettingsFromInit(c.init, t));
    EXPECT_EQ(cfgetospeed(&t), c.speed) << int(c.init);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << int(c.init);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parity) << int(c.init);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops) << int(c.init);
    EXPECT_EQ(t.c_cflag & (CRTSCTS | CLOCAL), tcflag_t{CLOCAL}) << int(c.init);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
  }
}

// A pseudo-terminal keeps the rate and stop bits it is given (it always has
// 8 data bits and no parity).
TEST_F(PrinterPortTest, SerialTerminalIsSetUpAndSentToRaw) {
  Pty pty;
  Set("FESTRA_COM2", pty.name);
  for (std::uint8_t init : {std::uint8_t{0xC2}, std::uint8_t{0x0D}}) {
    const SerialStatus s = ports_.ComInit(1, init);
    EXPECT_NE(s.Line & 0xC0, 0) << int(init);
    EXPECT_NE(s.Modem & 0x20, 0) << int(init);  // a pty reports no modem lines
    const termios t = pty.Settings();
    EXPECT_EQ(cfgetospeed(&t), init == 0xC2 ? B4800 : B110);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, init == 0x0D);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }
  // CR LF and every other byte arrive as sent.
  for (unsigned char c : std::string("A\xB3\r\n")) EXPECT_EQ(ports_.ComSendChar(1, c), 0x60);
  EXPECT_EQ(pty.Read(4), "A\xB3\r\n");
}

// A pseudo-terminal's driver counts nothing it holds (its output queue is
// always 0) and frees room for more only a page at a time: a reader taking
// 10 characters a second, as a printer at 110 baud does, frees none for
// minutes. The line is judged by its speed instead, and is moving.
TEST_F(PrinterPortTest, SlowReaderOfAPseudoTerminalIsMoving) {
  Pty pty;
  termios raw{};
  ASSERT_EQ(::tcgetattr(pty.master, &raw), 0);
  ::cfmakeraw(&raw);  // a reader that keeps every byte
  ASSERT_EQ(::tcsetattr(pty.master, TCSANOW, &raw), 0);
  Set("FESTRA_COM2", pty.name);
  const std::uint8_t baud110EightBitsTwoStops = 0x07;  // 11 bits a character
  ASSERT_NE(ports_.ComInit(1, baud110EightBitsTwoStops).Line & 0xC0, 0);
  termios t = pty.Settings();
  EXPECT_NEAR(LineBytesPerSecond(t), 10.0, 0.01);
  // Filled until it has taken nothing for a while (the driver moves what it
  // holds on to the reader's side a little after the write).
  std::size_t taken = 0;
  for (int quiet = 0; quiet < 5 && taken < 1000000;) {
    if (ports_.WaitForRoom(true, 1, 20) != PortWait::Ready) {
      ++quiet;
      continue;
    }
    quiet = 0;
    for (int i = 0; i < 64; ++i, ++taken) ASSERT_EQ(ports_.ComSendChar(1, 'x'), 0x60);
  }
  ASSERT_LT(taken, 1000000u);
  int queued = -1;
  ASSERT_EQ(::ioctl(pty.slave, TIOCOUTQ, &queued), 0);
  EXPECT_EQ(queued, 0);
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    char c;
    while (reading && ::read(pty.master, &c, 1) == 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  // Whenever it frees room (a page at a time), it is filled again.
  int stalled = 0;
  for (int i = 0; i < 20; ++i) {
    if (ports_.WaitForRoom(true, 1, 50) == PortWait::Stalled) ++stalled;
    while (ports_.WaitForRoom(true, 1, 0) == PortWait::Ready) ports_.ComSendChar(1, 'x');
  }
  EXPECT_EQ(stalled, 0);
  reading = false;
  ports_.EndJob();  // the reader's next read finds the slave closed
  ::close(pty.slave);
  pty.slave = -1;
  reader.join();
}

}  // namespace
}  // namespace festra
