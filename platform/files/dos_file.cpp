#include "platform/files/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/file_name_case.h"
#include "platform/files/file_rewrite.h"
#include "platform/files/posix/dos_file_posix.h"
#include "platform/files/real_file.h"
#include "platform/files/save_journal.h"
#include "platform/files/stat_stamp.h"
#include "platform/os/posix_helpers.h"

namespace festra {

IoError DosErrorFromErrno(int err, bool writing) {
  switch (err) {
    case 0:
      return DosOk;
    case ENOENT:
      return DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return DosAccessDenied;
    case EBADF:
      return DosInvalidHandle;
    case EROFS:
      return DosWriteProtected;
    case EINVAL:
      return DosInvalidAccessCode;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return DosDiskWriteError;
    case ESPIPE:
      return DosSeekError;
    case ENXIO:
    case ENODEV:
      return DosDriveNotReady;
    case EIO:
      return writing ? DosDiskWriteError : DosDiskReadError;
    default:
      return writing ? DosDiskWriteError : DosDiskReadError;
  }
}

IoError DosErrorForName(int err, const std::string& name, bool writing) {
  if (err != ENOENT) return DosErrorFromErrno(err, writing);
  // As under DOS, a missing directory is "path not found", a missing file in
  // a directory that is there "file not found".
  struct stat st;
  const std::string dir = DirectoryOf(name);
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosPathNotFound;
  return DosFileNotFound;
}

IoError FileAttributes(const std::string& name) {
  struct stat st;
  if (::stat(FindFileName(name).c_str(), &st) == 0) return DosOk;
  return DosErrorForName(errno, name);
}

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  const int fd = RetryOnInterrupt([&] {
    return ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  static_cast<mode_t>(mode));
  });
  struct stat st;
  if (fd < 0) {
    // A FIFO without a reader refuses a write-only open (ENXIO): it is no
    // regular file either way.
    if (errno == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) errno = EACCES;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(other.fd_),
      viewed_(other.viewed_),
      view_(std::move(other.view_)),
      viewAt_(other.viewAt_) {
  other.fd_ = -1;
  other.viewed_ = false;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    viewed_ = other.viewed_;
    view_ = std::move(other.view_);
    viewAt_ = other.viewAt_;
    other.fd_ = -1;
    other.viewed_ = false;
  }
  return *this;
}

DosFile::~DosFile() {
  Close();
}

IoError DosFile::Open(const std::string& name, Mode mode) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read:
      flags |= O_RDONLY;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::Create:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
  }
  const std::string found = FindFileName(name);
  // Reads keep the same rule for links as saves, whatever the kernel's own
  // protected_symlinks setting: root listing a shared sticky directory reads
  // nothing through a link another user planted there.
  if (ResolveRealFile(found).Refused) return DosAccessDenied;
  if (mode != Mode::Create) viewed_ = FinishInterruptedSave(found, BaseOf(name), view_);
  fd_ = OpenRegularFile(found, flags);
  if (fd_ < 0) {
    const int err = errno;
    Close();
    return DosErrorForName(err, name, mode == Mode::Create);
  }
  return DosOk;
}

IoError DosFile::Read(void* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return DosFileNotOpen;
  auto* p = static_cast<char*>(data);
  if (viewed_) {
    const std::size_t at = std::min(viewAt_, view_.size());
    got = std::min(size, view_.size() - at);
    std::copy_n(view_.begin() + static_cast<std::ptrdiff_t>(at), got, p);
    viewAt_ += got;
    return DosOk;
  }
  while (got < size) {
    const ssize_t n = RetryOnInterrupt([&] { return ::read(fd_, p + got, size - got); });
    if (n < 0) return DosErrorFromErrno(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return DosOk;
}

IoError DosFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return DosFileNotOpen;
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = RetryOnInterrupt([&] { return ::write(fd_, p + done, size - done); });
    if (n < 0) return DosErrorFromErrno(errno, true);
    if (n == 0) return DosDiskWriteError;
    done += static_cast<std::size_t>(n);
  }
  return DosOk;
}

IoError DosFile::Seek(std::uint64_t offset) {
  if (fd_ < 0) return DosFileNotOpen;
  if (viewed_) {
    viewAt_ = static_cast<std::size_t>(offset);
    return DosOk;
  }
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return DosErrorFromErrno(errno);
  return DosOk;
}

IoError DosFile::Size(std::uint64_t& size) {
  size = 0;
  if (fd_ < 0) return DosFileNotOpen;
  if (viewed_) {
    size = view_.size();
    return DosOk;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return DosOk;
}

IoError DosFile::Status(FileStamp& stamp) {
  if (fd_ < 0) return DosFileNotOpen;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
  StampFrom(st, stamp);
  return DosOk;
}

void DosFileDescriptor::Adopt(DosFile& file, int fd) {
  file.Close();
  file.fd_ = fd;
}

IoError DosFile::Close() {
  viewed_ = false;
  view_.clear();
  viewAt_ = 0;
  if (fd_ < 0) return DosOk;
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 || errno == EINTR ? DosOk : DosErrorFromErrno(errno, true);
}

IoError ReadFileBytes(const std::string& name, std::vector<std::uint8_t>& out, std::size_t limit) {
  out.clear();
  DosFile f;
  if (const auto err = f.Open(name, DosFile::Mode::Read)) return err;
  std::uint64_t size = 0;
  if (const auto err = f.Size(size)) return err;
  const std::size_t want = size < limit ? static_cast<std::size_t>(size) : limit;
  out.resize(want);
  std::size_t got = 0;
  if (const auto err = f.Read(out.data(), want, got)) {
    out.clear();
    return err;
  }
  out.resize(got);
  return DosOk;
}

IoError ReplaceFileContents(const std::string& name, std::span<const std::uint8_t> bytes,
                            bool keepTail) {
  return RewriteFile(name, bytes, keepTail ? TailRule::Keep : TailRule::Cut).Error;
}

IoError AppendFileBytes(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::string found = FindFileName(name);
  const int fd = OpenRegularFile(found, O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return DosErrorForName(errno, name, true);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        RetryOnInterrupt([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return DosErrorFromErrno(err, true);
    }
    done += static_cast<std::size_t>(n);
  }
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  return rc == 0 ? DosOk : DosErrorFromErrno(err, true);
}

}  // namespace festra
