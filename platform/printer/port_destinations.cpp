#include "platform/printer/port_destinations.h"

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

#include "platform/os/posix_helpers.h"
#include "platform/printer/command_destination.h"

namespace festra {

namespace {

constexpr std::uint8_t LptReady = LptNotBusy | LptSelected;
constexpr std::uint8_t ComLineReady = ComHoldingEmpty | ComShiftEmpty;
// Held bytes are written at every line end and whenever this many are held.
constexpr std::size_t FlushAt = 512;
// A port that holds this many bytes it could not write is busy.
constexpr std::size_t HoldMax = 4096;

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

}  // namespace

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

Destination::~Destination() {
  if (fd_ >= 0) ::close(fd_);
}

bool Destination::Push() {
  while (!pending_.empty()) {
    const ssize_t n =
        RetryOnInterrupt([&] { return ::write(fd_, pending_.data(), pending_.size()); });
    if (n > 0) {
      pending_.erase(0, static_cast<std::size_t>(n));
      took_ = true;
      Wrote(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      if (!RoomRefused()) return false;
      break;  // busy: the rest stays held
    }
    error_ = n < 0 ? errno : EIO;
    return false;
  }
  error_ = 0;
  return true;
}

void Destination::PushHeld() {
  if (fd_ >= 0 && !pending_.empty()) Push();
}

bool Destination::Put(std::uint8_t ch) {
  // After a failed write nothing more is taken until what is held has gone.
  if (error_ != 0 && !Push()) return false;
  pending_.push_back(static_cast<char>(ch));
  if (ch != '\n' && pending_.size() < FlushAt) return true;
  if (Push()) return true;
  // The bytes before it stay held for the next try; this one was refused.
  pending_.pop_back();
  return false;
}

std::uint8_t Destination::LptStatus() {
  // A command that has already ended is found out when it is written to or
  // when the job ends, and told with how it ended.
  return error_ != 0 ? LptIoError : LptReady;
}

SerialStatus Destination::ComInit(std::uint8_t) {
  if (error_ != 0) return {ComTimeOut, 0};
  return {ComLineReady, ComDataSetReady | ComClearToSend};
}

void Destination::Pause(int ms) {
  pollfd p{fd_, POLLOUT, 0};
  RetryOnInterrupt([&] { return ::poll(&p, 1, ms); });
}

PortWait Destination::WaitForRoom(int ms) {
  return WaitUntilHolding(HoldMax - 1, ms);
}

PortWait Destination::WaitUntilEmpty(int ms) {
  return WaitUntilHolding(0, ms);
}

PortWait Destination::WaitUntilHolding(std::size_t most, int ms) {
  if (fd_ < 0) return PortWait::Ready;
  auto holds = [&] { return pending_.size() > most; };
  // Until it holds that much, what it holds goes at the next line end.
  if (!holds()) return PortWait::Ready;
  auto ready = [&] {
    took_ = false;
    lastQueued_ = -1;
    return PortWait::Ready;
  };
  if (!Push()) return PortWait::Refused;
  if (!holds()) return ready();
  // A reader that takes a little at a time frees no room for a while, but
  // what it has taken shows in what the FIFO or line still holds.
  const int before = Queued();
  bool moved = took_ || (before >= 0 && lastQueued_ >= 0 && before < lastQueued_);
  if (ms > 0) Pause(ms);
  if (!Push()) return PortWait::Refused;
  if (!holds()) return ready();
  const int after = Queued();
  moved = moved || took_ || (before >= 0 && after >= 0 && after < before) || Carrying();
  took_ = false;
  lastQueued_ = after;
  return moved ? PortWait::Moving : PortWait::Stalled;
}

void Destination::EndOutput() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
}

int FifoDestination::Queued() {
  int n = 0;
  return ::ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
}

std::uint8_t ParallelDestination::LptStatus() {
  int lpStatus = 0;
  if (::ioctl(fd_, LPGETSTATUS, &lpStatus) != 0) return LptIoError;
  return PrinterStatusFromLp(lpStatus);
}

std::uint8_t ParallelDestination::LptRefusal() {
  return error_ == ENOSPC ? LptOutOfPaper : LptIoError;
}

bool ParallelDestination::RoomRefused() {
  int lpStatus = 0;
  if (::ioctl(fd_, LPGETSTATUS, &lpStatus) != 0) return true;
  // A printer out of paper or off line does not come back by waiting.
  const std::uint8_t status = PrinterStatusFromLp(lpStatus);
  if (status & LptOutOfPaper) {
    error_ = ENOSPC;
    return false;
  }
  if (!(status & LptSelected) || (status & LptIoError)) {
    error_ = EIO;
    return false;
  }
  return true;
}

void ParallelDestination::Pause(int ms) {
  SleepMilliseconds(ms);  // the parallel driver cannot be polled for room
}

double LineBytesPerSecond(const termios& t) {
  static constexpr struct {
    speed_t speed;
    int baud;
  } rates[] = {{B50, 50},       {B75, 75},        {B110, 110},   {B134, 134},     {B150, 150},
               {B200, 200},     {B300, 300},      {B600, 600},   {B1200, 1200},   {B1800, 1800},
               {B2400, 2400},   {B4800, 4800},    {B9600, 9600}, {B19200, 19200}, {B38400, 38400},
               {B57600, 57600}, {B115200, 115200}};
  const speed_t speed = ::cfgetospeed(&t);
  for (const auto& r : rates) {
    if (r.speed != speed) continue;
    int data = 8;
    switch (t.c_cflag & CSIZE) {
      case CS5:
        data = 5;
        break;
      case CS6:
        data = 6;
        break;
      case CS7:
        data = 7;
        break;
      default:
        break;
    }
    const int bits = 1 + data + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    return static_cast<double>(r.baud) / bits;
  }
  return 0;
}

SerialDestination::SerialDestination(int fd) : Destination(fd) {
  termios t;
  if (::tcgetattr(fd_, &t) == 0) bytesPerSecond_ = LineBytesPerSecond(t);
}

SerialStatus SerialDestination::ComInit(std::uint8_t init) {
  termios t;
  if (::tcgetattr(fd_, &t) != 0 || !LineSettingsFromInit(init, t) ||
      ::tcsetattr(fd_, TCSANOW, &t) != 0)
    return {ComTimeOut, 0};
  bytesPerSecond_ = LineBytesPerSecond(t);
  return {ComLineReady, ModemStatus(fd_)};
}

int SerialDestination::Queued() {
  int n = 0;
  return ::ioctl(fd_, TIOCOUTQ, &n) == 0 ? n : -1;
}

double SerialDestination::Uncarried(Clock::time_point now) const {
  const double carried = bytesPerSecond_ * std::chrono::duration<double>(now - since_).count();
  return uncarried_ > carried ? uncarried_ - carried : 0;
}

void SerialDestination::Wrote(std::size_t n) {
  const auto now = Clock::now();
  uncarried_ = Uncarried(now) + static_cast<double>(n);
  since_ = now;
}

bool SerialDestination::Carrying() {
  // A driver that counts what it holds tells by its queue.
  if (Queued() > 0 || bytesPerSecond_ <= 0) return false;
  return Uncarried(Clock::now()) > 0;
}

std::unique_ptr<Destination> OpenDestination(bool serial, int port, OpenFailure& failure) {
  failure = OpenFailure{};
  IgnoreBrokenPipes();
  const std::string where = PortDestination(serial, port);
  if (where[0] == '|') return OpenCommandDestination(where.substr(1), failure);
  // A file named in the setting is created; a device never is (a missing
  // default device, or a link to one, must not become a plain file under
  // /dev).
  const bool set = PortSetting(serial, port).has_value();
  const bool devices = set && AmongDevices(where);
  const bool create = set && !devices;
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  if (create) flags |= O_CREAT;
  const int fd = RetryOnInterrupt([&] { return ::open(where.c_str(), flags, 0666); });
  if (fd < 0) {
    failure.Error = errno;
    failure.Missing = DeviceNotThere(where, set, devices, failure.Error);
    return nullptr;
  }
  struct stat st;
  int lpStatus = 0;
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) return std::make_unique<FifoDestination>(fd);
  if (::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
    if (!serial && ::ioctl(fd, LPGETSTATUS, &lpStatus) == 0)
      return std::make_unique<ParallelDestination>(fd);
    if (serial && ::isatty(fd)) return std::make_unique<SerialDestination>(fd);
  }
  return std::make_unique<FileDestination>(fd);
}

}  // namespace festra
