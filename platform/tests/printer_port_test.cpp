#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/system_printer_ports.h"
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
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (ports.Flow(false, 0, true) == PortFlow::Busy && Clock::now() < until)
    ports.WaitFlow(false, 0, 50);
  ports.EndOutput(false, 0);
  const auto end = ports.CommandState(false, 0, 5000);
  EXPECT_TRUE(end.has_value());
  return end.value_or(CommandEnd{});
}

TEST_F(PrinterPortTest, PipeFeedsTheCommandAndKeepsItsOutputOffTheScreen) {
  const fs::path out = dir_ / "piped.out";
  const fs::path screen = dir_ / "screen.out";
  Set("FESTRA_LPT1", "|cat > '" + out.string() + "'; echo noise; echo more noise >&2");
  {
    OutputCapture capture(screen);
    const CommandEnd end = RunJob(ports_, "line 1\r\nline 2\r\n");
    EXPECT_EQ(end.state, CommandEnd::State::Exited);
    EXPECT_EQ(end.Code, 0);
    EXPECT_EQ(end.FirstLine, "more noise");  // its error output is kept, not shown
    ports_.EndJob();
  }
  EXPECT_EQ(testing::ReadText(out), "line 1\r\nline 2\r\n");
  EXPECT_EQ(testing::ReadText(screen), "");
  // The next job runs the command again.
  EXPECT_EQ(RunJob(ports_, "job 2\r\n").Code, 0);
  ports_.EndJob();
  EXPECT_EQ(testing::ReadText(out), "job 2\r\n");
  // A job that ends before its output is complete stops the command.
  Set("FESTRA_LPT1", "|cat > '" + out.string() + "'; echo done >> '" + out.string() + "'");
  Print(0, "partial\r\n");
  ports_.EndJob();
  EXPECT_EQ(testing::ReadText(out).find("done"), std::string::npos);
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
      {"cat > /no/such/dir/x", State::Exited, -1, "/no/such/dir/x"},
      {"printf '\\n  first \\nsecond\\n' >&2; kill -9 $$", State::Signalled, 9, "first"},
      // Its own session, with no terminal: it can neither read keys nor draw.
      {"test \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ || exit 5; cat >/dev/null", State::Exited, 0,
       ""},
      {"echo x > /dev/tty || exit 6", State::Exited, 6, "/dev/tty"},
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

TEST_F(PrinterPortTest, CommandThatTakesNothingMakesThePortBusyNeverWaiting) {
  // The shell ignores SIGTERM and so does its sleep: only SIGKILL ends them.
  Set("FESTRA_LPT1", "|trap '' TERM; sleep 600");
  ASSERT_EQ(ports_.LptReadStatus(0), 0x90);
  const auto start = Clock::now();
  const std::string line = std::string(78, 'x') + "\r\n";
  bool busy = false;
  for (int i = 0; i < 1000 && !busy; ++i) {  // 80 KB, more than a pipe holds
    for (unsigned char c : line) ASSERT_EQ(ports_.LptPrintChar(0, c), 0x90);
    busy = ports_.Flow(false, 0, false) == PortFlow::Busy;
  }
  EXPECT_TRUE(busy);
  const auto waited = Clock::now();
  ports_.WaitFlow(false, 0, 100);
  EXPECT_GE(Clock::now() - waited, std::chrono::milliseconds(90));
  EXPECT_EQ(ports_.Flow(false, 0, true), PortFlow::Busy);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  ASSERT_TRUE(ports_.CommandState(false, 0, 0)->Running());
  ports_.StopCommand(false, 0);
  const auto end = ports_.CommandState(false, 0, 0);
  EXPECT_EQ(end->state, CommandEnd::State::Signalled);
  EXPECT_EQ(end->Code, 9);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(PrinterPortTest, ReaderThatGoesAwayRefusesWithoutEndingTheProgram) {
  // A command that stops reading but goes on running.
  const fs::path closed = dir_ / "closed";
  Set("FESTRA_LPT1", "|exec 0<&-; touch '" + closed.string() + "'; sleep 5");
  ASSERT_EQ(ports_.LptReadStatus(0), 0x90);
  for (int i = 0; i < 500 && !fs::exists(closed); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(closed));
  EXPECT_EQ(ports_.LptPrintChar(0, 'A'), 0x90);   // held
  EXPECT_EQ(ports_.LptPrintChar(0, '\n'), 0x08);  // the write fails
  EXPECT_EQ(ports_.LptPrintChar(0, 'B'), 0x08);   // and goes on failing
  EXPECT_EQ(ports_.LptReadStatus(0), 0x08);
  EXPECT_EQ(ports_.Flow(false, 0, true), PortFlow::Failed);
  EXPECT_TRUE(ports_.CommandState(false, 0, 0)->Running());
  ports_.EndJob();  // stops it

  // A FIFO whose reader reads a little and goes.
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Set("FESTRA_LPT2", fifo.string());
  EXPECT_EQ(ports_.LptReadStatus(1), 0x08);  // no reader yet
  ports_.EndJob();
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(ports_.LptReadStatus(1), 0x90);
  for (unsigned char c : std::string("abc\r\n")) EXPECT_EQ(ports_.LptPrintChar(1, c), 0x90);
  char buf[8];
  EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
  ::close(reader);
  EXPECT_EQ(ports_.LptPrintChar(1, 'd'), 0x90);
  EXPECT_EQ(ports_.LptPrintChar(1, '\n'), 0x08);
  EXPECT_FALSE(ports_.CommandState(false, 1, 0).has_value());  // no command there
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

}  // namespace
}  // namespace festra
