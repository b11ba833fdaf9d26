#include "platform/printer/system_printer_ports.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/os/posix_helpers.h"
#include "platform/printer/print_command.h"
#include "platform/printer/spool_file.h"

namespace festra {

namespace {

// What a refused character gives: every bit the engine looks for.
constexpr std::uint8_t ComRefused =
    ComTimeOut | ComBreak | ComFramingError | ComParityError | ComOverrun;
constexpr std::uint8_t LptReady = LptNotBusy | LptSelected;
constexpr std::uint8_t ComLineReady = ComHoldingEmpty | ComShiftEmpty;
// Held bytes are written at every line end and whenever this many are held.
constexpr std::size_t FlushAt = 512;
// A port that holds this many bytes it could not write is busy.
constexpr std::size_t HoldMax = 4096;
// A command counts as having its job once what it has not read would fit in
// a pipe: until then it is looked at as any other port is (how far it has
// read is how much it took), so that one that stops reading a long job is a
// printer that does not respond, not a command that is slow to end.
constexpr std::uint64_t CommandTakesJob = 65536;

bool ValidPort(int port) {
  return port >= 0 && port <= 3;
}

// The one place where the program deals with SIGPIPE: ignored for good, from
// the first port opened on, so that a reader that goes away (a FIFO, a
// socket, a command) makes a write fail with EPIPE, which the engine reports,
// instead of the signal ending the program. Commands get its default back.
void IgnoreBrokenPipes() {
  static const bool done = [] {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return ::sigaction(SIGPIPE, &ignore, nullptr) == 0;
  }();
  (void)done;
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

enum class DestinationKind { File, Fifo, Parallel, Terminal, Command };

struct SystemPrinterPorts::Destination {
  int Fd = -1;  // the file, FIFO or device; for a command, its job
  DestinationKind kind = DestinationKind::File;
  std::string CommandLine;                // a command port's command ...
  std::unique_ptr<PrintCommand> Command;  // ... once the job's output has ended
  std::uint64_t JobSize = 0;              // the command's job
  std::uint64_t JobRead = 0;              // how far the command had read it at the last look
  std::string Pending;                    // accepted bytes not yet written
  int Error = 0;                          // why the last write (or the open) failed
  bool Missing = false;                   // the device is not there
  bool Took = false;                      // bytes were written since the last look
  int LastQueued = -1;                    // what the FIFO or line held then
};

// How many bytes a FIFO or a serial line holds that its far end has not yet
// taken; -1 when the destination cannot tell.
int Queued(int fd, DestinationKind kind) {
  int n = 0;
  if (kind == DestinationKind::Fifo && ::ioctl(fd, FIONREAD, &n) == 0) return n;
  if (kind == DestinationKind::Terminal && ::ioctl(fd, TIOCOUTQ, &n) == 0) return n;
  return -1;
}

// The directory a file opened at `where` would be made in, the symbolic links
// of a missing name followed as open() follows them; "" when that directory
// is not there.
std::string CreationDirectory(std::string where) {
  for (int hops = 0; hops < 16; ++hops) {
    struct stat st;
    if (::lstat(where.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(where.c_str(), target.data(), target.size());
    if (n <= 0) return {};
    target.resize(static_cast<std::size_t>(n));
    const std::size_t slash = where.rfind('/');
    if (target[0] != '/' && slash != std::string::npos)
      target = where.substr(0, slash + 1) + target;
    where = target;
  }
  const std::size_t slash = where.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : where.substr(0, slash);
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// Whether a missing file at `where` would be made among the devices: a name
// under /dev, or one that reaches it through links (printer -> /dev/lp0).
bool AmongDevices(const std::string& where) {
  if (where.rfind("/dev/", 0) == 0) return true;
  const std::string dir = CreationDirectory(where);
  return dir == "/dev" || dir.rfind("/dev/", 0) == 0;
}

// Whether a destination that cannot be opened is a device that is not there:
// a missing path among the devices (or a missing default device), or a device
// file with no device behind it. A FIFO without a reader is there.
bool DeviceNotThere(const std::string& where, bool set, bool devices, int err) {
  if (err == ENOENT) return !set || devices;
  if (err != ENXIO && err != ENODEV && err != EIO) return false;
  struct stat st;
  return ::stat(where.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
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

SystemPrinterPorts::SystemPrinterPorts() {
  for (auto& slot : slots_) slot = std::make_unique<Destination>();
}

SystemPrinterPorts::~SystemPrinterPorts() {
  EndJob();
}

SystemPrinterPorts::Destination* SystemPrinterPorts::Slot(bool serial, int port) {
  if (!ValidPort(port)) return nullptr;
  return slots_[static_cast<std::size_t>((serial ? 4 : 0) + port)].get();
}

bool SystemPrinterPorts::Open(Destination& d, bool serial, int port) {
  Close(d);
  IgnoreBrokenPipes();
  const std::string where = PortDestination(serial, port);
  if (where[0] == '|') {
    // The job is made whole before the command sees a byte of it.
    d.kind = DestinationKind::Command;
    d.CommandLine = where.substr(1);
    d.Fd = OpenCommandSpool();
  } else {
    // A file named in the setting is created; a device never is (a missing
    // default device, or a link to one, must not become a plain file under
    // /dev).
    const bool set = PortSetting(serial, port).has_value();
    const bool devices = set && AmongDevices(where);
    const bool create = set && !devices;
    int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (create) flags |= O_CREAT;
    d.Fd = RetryOnInterrupt([&] { return ::open(where.c_str(), flags, 0666); });
    if (d.Fd < 0) {
      d.Missing = DeviceNotThere(where, set, devices, errno);
    } else {
      struct stat st;
      int lpStatus = 0;
      d.kind = DestinationKind::File;
      if (::fstat(d.Fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        d.kind = DestinationKind::Fifo;
      } else if (::fstat(d.Fd, &st) == 0 && S_ISCHR(st.st_mode)) {
        if (!serial && ::ioctl(d.Fd, LPGETSTATUS, &lpStatus) == 0) {
          d.kind = DestinationKind::Parallel;
        } else if (serial && ::isatty(d.Fd)) {
          d.kind = DestinationKind::Terminal;
        }
      }
    }
  }
  d.Error = d.Fd < 0 ? EIO : 0;
  return d.Fd >= 0;
}

bool SystemPrinterPorts::Push(Destination& d) {
  while (!d.Pending.empty()) {
    const ssize_t n =
        RetryOnInterrupt([&] { return ::write(d.Fd, d.Pending.data(), d.Pending.size()); });
    if (n > 0) {
      d.Pending.erase(0, static_cast<std::size_t>(n));
      d.Took = true;
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      int lpStatus = 0;
      if (d.kind == DestinationKind::Parallel && ::ioctl(d.Fd, LPGETSTATUS, &lpStatus) == 0) {
        // A printer out of paper or off line does not come back by waiting.
        const std::uint8_t status = PrinterStatusFromLp(lpStatus);
        if (status & LptOutOfPaper) {
          d.Error = ENOSPC;
          return false;
        }
        if (!(status & LptSelected) || (status & LptIoError)) {
          d.Error = EIO;
          return false;
        }
      }
      break;  // busy: the rest stays held
    }
    d.Error = n < 0 ? errno : EIO;
    return false;
  }
  d.Error = 0;
  return true;
}

bool SystemPrinterPorts::Put(Destination& d, std::uint8_t ch) {
  if (d.Command) return false;  // the job is the command's now
  // After a failed write nothing more is taken until what is held has gone.
  if (d.Error != 0 && !Push(d)) return false;
  d.Pending.push_back(static_cast<char>(ch));
  if (ch != '\n' && d.Pending.size() < FlushAt) return true;
  if (Push(d)) return true;
  // The bytes before it stay held for the next try; this one was refused.
  d.Pending.pop_back();
  return false;
}

void SystemPrinterPorts::Close(Destination& d) {
  // A command that still runs is stopped, with all it started.
  d.Command.reset();
  if (d.Fd >= 0) ::close(d.Fd);
  d = Destination{};
}

std::uint8_t SystemPrinterPorts::LptPrintChar(int port, std::uint8_t ch) {
  Destination* d = Slot(false, port);
  if (d == nullptr) return LptIoError;
  if (d->Fd < 0 && !Open(*d, false, port)) return LptIoError;
  if (Put(*d, ch)) return LptReady;
  return d->kind == DestinationKind::Parallel && d->Error == ENOSPC ? LptOutOfPaper : LptIoError;
}

std::uint8_t SystemPrinterPorts::LptReadStatus(int port) {
  Destination* d = Slot(false, port);
  if (d == nullptr) return LptIoError;
  if (d->Fd < 0 && !Open(*d, false, port)) return LptIoError;
  if (d->kind == DestinationKind::Parallel) {
    int lpStatus = 0;
    if (::ioctl(d->Fd, LPGETSTATUS, &lpStatus) != 0) return LptIoError;
    return PrinterStatusFromLp(lpStatus);
  }
  // A command that has already ended is found out when it is written to or
  // when the job ends, and told with how it ended.
  return d->Error != 0 ? LptIoError : LptReady;
}

SerialStatus SystemPrinterPorts::ComInit(int port, std::uint8_t init) {
  const SerialStatus notReady{ComTimeOut, 0};
  Destination* d = Slot(true, port);
  if (d == nullptr) return notReady;
  if (d->Fd < 0 && !Open(*d, true, port)) return notReady;
  if (d->kind == DestinationKind::Terminal) {
    termios t;
    if (::tcgetattr(d->Fd, &t) != 0 || !LineSettingsFromInit(init, t) ||
        ::tcsetattr(d->Fd, TCSANOW, &t) != 0)
      return notReady;
    return {ComLineReady, ModemStatus(d->Fd)};
  }
  if (d->Error != 0) return notReady;
  return {ComLineReady, ComDataSetReady | ComClearToSend};
}

std::uint8_t SystemPrinterPorts::ComSendChar(int port, std::uint8_t ch) {
  Destination* d = Slot(true, port);
  if (d == nullptr) return ComRefused;
  if (d->Fd < 0 && !Open(*d, true, port)) return ComRefused;
  return Put(*d, ch) ? ComLineReady : ComRefused;
}

bool SystemPrinterPorts::DeviceMissing(bool serial, int port) {
  Destination* d = Slot(serial, port);
  if (d == nullptr) return false;
  if (d->Fd < 0 && !d->Command) Open(*d, serial, port);
  return d->Missing;
}

PortWait SystemPrinterPorts::WaitForReader(Destination& d, int ms) {
  const CommandEnd end = d.Command->Wait(0);
  if (!end.Running()) return end.Failed() ? PortWait::CommandFailed : PortWait::Ready;
  const off_t at = ::lseek(d.Fd, 0, SEEK_CUR);
  const std::uint64_t read = at < 0 ? d.JobSize : static_cast<std::uint64_t>(at);
  if (d.JobSize - std::min(read, d.JobSize) <= CommandTakesJob) return PortWait::CommandRunning;
  if (read > d.JobRead) {
    d.JobRead = read;
    return PortWait::Moving;
  }
  if (!d.Command->Wait(ms).Running()) return WaitForReader(d, 0);
  const off_t now = ::lseek(d.Fd, 0, SEEK_CUR);
  if (now >= 0 && static_cast<std::uint64_t>(now) > d.JobRead) {
    d.JobRead = static_cast<std::uint64_t>(now);
    return PortWait::Moving;
  }
  return PortWait::Stalled;
}

PortWait SystemPrinterPorts::Wait(bool serial, int port, bool all, int ms) {
  Destination* d = Slot(serial, port);
  if (d == nullptr) return PortWait::Ready;
  if (d->Command) return WaitForReader(*d, ms);
  if (d->Fd < 0) return PortWait::Ready;
  auto holds = [&] { return all ? !d->Pending.empty() : d->Pending.size() >= HoldMax; };
  // Until it holds that much, what it holds goes at the next line end.
  if (!holds()) return PortWait::Ready;
  auto ready = [&] {
    d->Took = false;
    d->LastQueued = -1;
    return PortWait::Ready;
  };
  if (!Push(*d)) return PortWait::Refused;
  if (!holds()) return ready();
  // A reader that takes a little at a time frees no room for a while, but
  // what it has taken shows in what the FIFO or line still holds.
  const int before = Queued(d->Fd, d->kind);
  bool moved = d->Took || (before >= 0 && d->LastQueued >= 0 && before < d->LastQueued);
  if (ms > 0) {
    if (d->kind == DestinationKind::Parallel) {
      SleepMilliseconds(ms);  // the parallel driver cannot be polled for room
    } else {
      pollfd p{d->Fd, POLLOUT, 0};
      RetryOnInterrupt([&] { return ::poll(&p, 1, ms); });
    }
  }
  if (!Push(*d)) return PortWait::Refused;
  if (!holds()) return ready();
  const int after = Queued(d->Fd, d->kind);
  moved = moved || d->Took || (before >= 0 && after >= 0 && after < before);
  d->Took = false;
  d->LastQueued = after;
  return moved ? PortWait::Moving : PortWait::Stalled;
}

void SystemPrinterPorts::EndOutput(bool serial, int port) {
  Destination* d = Slot(serial, port);
  if (d == nullptr || d->Fd < 0 || d->Command) return;
  if (d->kind == DestinationKind::Command) {
    // The whole job, from its start, becomes the command's input (the engine
    // ends the output only once a wait for all of it found nothing held).
    Push(*d);
    struct stat st;
    d->JobSize = ::fstat(d->Fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    d->JobRead = 0;
    ::lseek(d->Fd, 0, SEEK_SET);
    d->Command = std::make_unique<PrintCommand>();
    d->Command->Start(d->CommandLine, d->Fd);
    return;
  }
  ::close(d->Fd);
  d->Fd = -1;
  d->Pending.clear();
}

std::optional<CommandEnd> SystemPrinterPorts::CommandState(bool serial, int port, int ms) {
  Destination* d = Slot(serial, port);
  if (d == nullptr || !d->Command) return std::nullopt;
  return d->Command->Wait(ms);
}

void SystemPrinterPorts::StopCommand(bool serial, int port) {
  Destination* d = Slot(serial, port);
  if (d != nullptr && d->Command) d->Command->Stop();
}

void SystemPrinterPorts::EndJob() {
  for (auto& slot : slots_) {
    Destination& d = *slot;
    if (d.Fd >= 0 && !d.Pending.empty()) Push(d);  // what goes without waiting
    Close(d);
  }
}

}  // namespace festra
