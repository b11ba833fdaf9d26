#include "platform/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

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

TEST_F(PrinterPortTest, PipeFeedsTheCommandAndKeepsItsOutputOffTheScreen) {
  const fs::path out = dir_ / "piped.out";
  const fs::path screen = dir_ / "screen.out";
  Set("FESTRA_LPT1", "|cat > '" + out.string() + "'; echo noise; echo more noise >&2");
  {
    OutputCapture capture(screen);
    EXPECT_EQ(ports_.LptReadStatus(0), 0x90);
    Print(0, "line 1\r\nline 2\r\n");
    ports_.EndJob();  // waits for the command
  }
  EXPECT_EQ(testing::ReadText(out), "line 1\r\nline 2\r\n");
  EXPECT_EQ(testing::ReadText(screen), "");
  // The next job runs the command again.
  Print(0, "job 2\r\n");
  ports_.EndJob();
  EXPECT_EQ(testing::ReadText(out), "job 2\r\n");
}

TEST_F(PrinterPortTest, CommandThatStopsReadingRefusesWithoutEndingTheProgram) {
  const fs::path closed = dir_ / "closed";
  // The command stays alive a moment after closing its input, so that the
  // first look finds it running however quickly the shell gets there.
  Set("FESTRA_LPT1", "|exec 0<&-; touch '" + closed.string() + "'; sleep 1");
  ASSERT_EQ(ports_.LptReadStatus(0), 0x90);
  for (int i = 0; i < 500 && !fs::exists(closed); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(closed));
  EXPECT_EQ(ports_.LptPrintChar(0, 'A'), 0x90);   // held
  EXPECT_EQ(ports_.LptPrintChar(0, '\n'), 0x08);  // the write fails
  EXPECT_EQ(ports_.LptReadStatus(0), 0x08);       // and the port is not ready
  // A command that has ended is not ready; the next look starts it afresh.
  ports_.EndJob();
  Set("FESTRA_LPT1", "|exit 3");
  std::uint8_t status = ports_.LptReadStatus(0);
  for (int i = 0; i < 500 && status == 0x90; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = ports_.LptReadStatus(0);
  }
  EXPECT_EQ(status, 0x08);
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
