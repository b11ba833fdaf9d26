#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_name_case.h"
#include "platform/file_rewrite.h"

namespace festra {

namespace {

std::string DirectoryOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace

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

DosFile::DosFile(DosFile&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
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
  do {
    fd_ = ::open(found.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return DosErrorForName(errno, name, mode == Mode::Create);
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    Close();
    return DosAccessDenied;
  }
  return DosOk;
}

IoError DosFile::Read(void* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return DosFileNotOpen;
  auto* p = static_cast<char*>(data);
  while (got < size) {
    const ssize_t n = ::read(fd_, p + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno);
    }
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
    const ssize_t n = ::write(fd_, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno, true);
    }
    if (n == 0) return DosDiskWriteError;
    done += static_cast<std::size_t>(n);
  }
  return DosOk;
}

IoError DosFile::Seek(std::uint64_t offset) {
  if (fd_ < 0) return DosFileNotOpen;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return DosErrorFromErrno(errno);
  return DosOk;
}

IoError DosFile::Size(std::uint64_t& size) {
  size = 0;
  if (fd_ < 0) return DosFileNotOpen;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return DosOk;
}

IoError DosFile::Status(struct stat& st) {
  if (fd_ < 0) return DosFileNotOpen;
  if (::fstat(fd_, &st) != 0) return DosErrorFromErrno(errno);
  return DosOk;
}

void DosFile::Adopt(int fd) {
  Close();
  fd_ = fd;
}

IoError DosFile::Close() {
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
  int fd;
  do {
    fd = ::open(found.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosErrorForName(errno, name, true);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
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
