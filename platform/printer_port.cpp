#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace festra {

namespace {

// What a refused character gives: every bit the engine looks for.
constexpr std::uint8_t ComRefused =
    ComTimeOut | ComBreak | ComFramingError | ComParityError | ComOverrun;
constexpr std::uint8_t LptReady = LptNotBusy | LptSelected;
constexpr std::uint8_t ComLineReady = ComHoldingEmpty | ComShiftEmpty;
// Held bytes are written at every line end and whenever this many are held.
constexpr std::size_t FlushAt = 512;
// How long a busy parallel printer may refuse more data before the character
// counts as not accepted.
constexpr int BusyLimitMs = 30000;
constexpr int BusyPollMs = 20;

PrinterPorts* chosenPorts = nullptr;

std::string SettingName(bool serial, int port) {
  return std::string(serial ? "FESTRA_COM" : "FESTRA_LPT") + std::to_string(port + 1);
}

const char* Setting(bool serial, int port) {
  const char* value = std::getenv(SettingName(serial, port).c_str());
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool ValidPort(int port) {
  return port >= 0 && port <= 3;
}

void SleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Runs `command` through /bin/sh with its input from a new pipe and its output
// thrown away, so that it cannot write over the screen. The pipe's write end,
// or -1.
int SpawnConsumer(const std::string& command, pid_t& child) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string sh = "sh", dashC = "-c", cmd = command;
  char* argv[] = {sh.data(), dashC.data(), cmd.data(), nullptr};
  const int rc = ::posix_spawn(&child, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    child = -1;
    return -1;
  }
  return fds[1];
}

void ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

std::uint8_t ModemStatus(int fd) {
  int lines = 0;
  // A device that does not report its modem lines counts as ready.
  if (::ioctl(fd, TIOCMGET, &lines) != 0) return ComDataSetReady | ComClearToSend;
  std::uint8_t status = 0;
  if (lines & TIOCM_CTS) status |= ComClearToSend;
  if (lines & TIOCM_DSR) status |= ComDataSetReady;
  if (lines & TIOCM_RNG) status |= ComRing;
  if (lines & TIOCM_CAR) status |= ComCarrier;
  return status;
}

}  // namespace

PrinterPorts& CurrentPrinterPorts() {
  static SystemPrinterPorts systemPorts;
  return chosenPorts != nullptr ? *chosenPorts : systemPorts;
}

void SetPrinterPorts(PrinterPorts* ports) {
  chosenPorts = ports;
}

std::string PortDestination(bool serial, int port) {
  if (const char* value = Setting(serial, port)) return value;
  return std::string(serial ? "/dev/ttyS" : "/dev/lp") + std::to_string(port);
}

bool LineSettingsFromInit(std::uint8_t init, termios& t) {
  static constexpr speed_t Speeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
  static constexpr tcflag_t Sizes[4] = {CS5, CS6, CS7, CS8};
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CREAD | CLOCAL | Sizes[init & 0x03];
  switch ((init >> 3) & 0x03) {
    case 1:
      t.c_cflag |= PARENB | PARODD;
      break;
    case 3:
      t.c_cflag |= PARENB;
      break;
    default:  // 00 and 10 both mean no parity
      break;
  }
  if (init & 0x04) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const speed_t speed = Speeds[init >> 5];
  return ::cfsetospeed(&t, speed) == 0 && ::cfsetispeed(&t, speed) == 0;
}

std::uint8_t PrinterStatusFromLp(int lpStatus) {
  return static_cast<std::uint8_t>((lpStatus & 0xF8) ^ (LP_PACK | LP_PERRORP));
}

SystemPrinterPorts::~SystemPrinterPorts() {
  EndJob();
}

SystemPrinterPorts::Destination& SystemPrinterPorts::Slot(bool serial, int port) {
  return slots_[static_cast<std::size_t>((serial ? 4 : 0) + port)];
}

bool SystemPrinterPorts::Open(Destination& d, bool serial, int port) {
  Close(d);
  const std::string where = PortDestination(serial, port);
  if (where[0] == '|') {
    d.Fd = SpawnConsumer(where.substr(1), d.Child);
    d.kind = Kind::Pipe;
  } else {
    // A file named in the setting is created; a device never is (a missing
    // default device must not become a plain file under /dev).
    const bool create = Setting(serial, port) != nullptr && where.rfind("/dev/", 0) != 0;
    int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (create) flags |= O_CREAT;
    do {
      d.Fd = ::open(where.c_str(), flags, 0666);
    } while (d.Fd < 0 && errno == EINTR);
    if (d.Fd >= 0) {
      struct stat st;
      int lpStatus = 0;
      d.kind = Kind::File;
      if (::fstat(d.Fd, &st) == 0 && S_ISCHR(st.st_mode)) {
        if (!serial && ::ioctl(d.Fd, LPGETSTATUS, &lpStatus) == 0) {
          d.kind = Kind::Parallel;  // stays non-blocking: a busy printer is waited for here
        } else if (serial && ::isatty(d.Fd)) {
          d.kind = Kind::Terminal;
        }
      }
      if (d.kind != Kind::Parallel) ClearNonBlocking(d.Fd);
    }
  }
  d.Failed = d.Fd < 0;
  return d.Fd >= 0;
}

bool SystemPrinterPorts::Flush(Destination& d, int& err) {
  struct sigaction ignore {
  }, previous{};
  const bool pipe = d.kind == Kind::Pipe;
  if (pipe) {
    // A command that has ended gives a write error, not the end of the program.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous);
  }
  int busyMs = 0;
  bool ok = true;
  while (!d.Pending.empty()) {
    const ssize_t n = ::write(d.Fd, d.Pending.data(), d.Pending.size());
    if (n > 0) {
      d.Pending.erase(0, static_cast<std::size_t>(n));
      busyMs = 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && busyMs < BusyLimitMs) {
      int lpStatus = 0;
      if (d.kind == Kind::Parallel && ::ioctl(d.Fd, LPGETSTATUS, &lpStatus) == 0) {
        const std::uint8_t status = PrinterStatusFromLp(lpStatus);
        if (status & LptOutOfPaper) {
          err = ENOSPC;
          ok = false;
          break;
        }
        if (!(status & LptSelected) || (status & LptIoError)) {
          err = EIO;
          ok = false;
          break;
        }
      }
      SleepMs(BusyPollMs);
      busyMs += BusyPollMs;
      continue;
    }
    err = n < 0 ? errno : EIO;
    ok = false;
    break;
  }
  if (pipe) ::sigaction(SIGPIPE, &previous, nullptr);
  d.Failed = !ok;
  return ok;
}

bool SystemPrinterPorts::Put(Destination& d, std::uint8_t ch, int& err) {
  d.Pending.push_back(static_cast<char>(ch));
  if (ch != '\n' && d.Pending.size() < FlushAt) return true;
  if (Flush(d, err)) return true;
  // The bytes before it stay held for the next try; this one was refused.
  d.Pending.pop_back();
  return false;
}

void SystemPrinterPorts::Close(Destination& d) {
  if (d.Fd >= 0) ::close(d.Fd);
  d.Fd = -1;
  if (d.Child > 0) {
    int status = 0;
    while (::waitpid(d.Child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  d.Child = -1;
  d.Pending.clear();
  d.Failed = false;
}

std::uint8_t SystemPrinterPorts::LptPrintChar(int port, std::uint8_t ch) {
  if (!ValidPort(port)) return LptIoError;
  Destination& d = Slot(false, port);
  if (d.Fd < 0 && !Open(d, false, port)) return LptIoError;
  int err = 0;
  if (Put(d, ch, err)) return LptReady;
  return d.kind == Kind::Parallel && err == ENOSPC ? LptOutOfPaper : LptIoError;
}

std::uint8_t SystemPrinterPorts::LptReadStatus(int port) {
  if (!ValidPort(port)) return LptIoError;
  Destination& d = Slot(false, port);
  if (d.Fd < 0 && !Open(d, false, port)) return LptIoError;
  if (d.kind == Kind::Parallel) {
    int lpStatus = 0;
    if (::ioctl(d.Fd, LPGETSTATUS, &lpStatus) != 0) return LptIoError;
    return PrinterStatusFromLp(lpStatus);
  }
  if (d.kind == Kind::Pipe && d.Child > 0) {
    int status = 0;
    if (::waitpid(d.Child, &status, WNOHANG) == d.Child) {
      // The command has already ended: not ready; the next look starts it again.
      d.Child = -1;
      Close(d);
      return LptIoError;
    }
  }
  return d.Failed ? LptIoError : LptReady;
}

SerialStatus SystemPrinterPorts::ComInit(int port, std::uint8_t init) {
  const SerialStatus notReady{ComTimeOut, 0};
  if (!ValidPort(port)) return notReady;
  Destination& d = Slot(true, port);
  if (d.Fd < 0 && !Open(d, true, port)) return notReady;
  if (d.kind == Kind::Terminal) {
    termios t;
    if (::tcgetattr(d.Fd, &t) != 0 || !LineSettingsFromInit(init, t) ||
        ::tcsetattr(d.Fd, TCSANOW, &t) != 0)
      return notReady;
    return {ComLineReady, ModemStatus(d.Fd)};
  }
  if (d.Failed) return notReady;
  return {ComLineReady, ComDataSetReady | ComClearToSend};
}

std::uint8_t SystemPrinterPorts::ComSendChar(int port, std::uint8_t ch) {
  if (!ValidPort(port)) return ComRefused;
  Destination& d = Slot(true, port);
  if (d.Fd < 0 && !Open(d, true, port)) return ComRefused;
  int err = 0;
  return Put(d, ch, err) ? ComLineReady : ComRefused;
}

void SystemPrinterPorts::EndJob() {
  for (Destination& d : slots_) {
    if (d.Fd >= 0 && !d.Pending.empty()) {
      int err = 0;
      Flush(d, err);
    }
    Close(d);
  }
}

}  // namespace festra
