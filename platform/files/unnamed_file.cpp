#include "platform/files/unnamed_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/posix_helpers.h"

namespace festra {

namespace {

// Names for a file made with O_TMPFILE come through /proc, which needs no
// privilege.
bool CanLinkUnnamed() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// Locks a file nobody else has yet; on failure the file is closed and -1
// returned with errno set.
int Locked(int fd) {
  if (fd < 0) return -1;
  if (RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX); }) == 0) return fd;
  const int err = errno;
  ::close(fd);
  errno = err;
  return -1;
}

}  // namespace

bool StillNamed(int fd, const std::string& path) {
  struct stat held;
  struct stat named;
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int MakeUnnamed(const std::string& dir, unsigned mode) {
  if (!CanLinkUnnamed()) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return Locked(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
}

int LinkUnnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                          : errno;
}

int WriteNewFile(const std::string& path, std::span<const unsigned char> bytes, unsigned mode,
                 int& out, long group) {
  const auto writeAndFlush = [&](int fd) {
    // Before the mode: a change of group clears the set-group-ID bit.
    if (group >= 0) (void)::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group));
    // The umask and a default ACL of the directory count for nothing here. A
    // file system without modes (FAT) keeps its own, the same for every file.
    (void)::fchmod(fd, mode);
    if (const int err = WriteAllAt(fd, bytes.data(), bytes.size(), 0)) return err;
    return ::fsync(fd) == 0 ? 0 : errno;
  };
  int fd = MakeUnnamed(DirectoryOf(path), mode);
  if (fd >= 0) {
    int err = writeAndFlush(fd);
    if (err == 0) err = LinkUnnamed(fd, path);
    if (err == 0) {
      out = fd;
      return 0;
    }
    ::close(fd);
    // Without /proc the file is made under its name below.
    if (err != ENOENT) return err;
  }
  // An opener that finds the file still empty and unlocked removes it: the
  // file is used only once it is locked under its name.
  for (int attempt = 0;; ++attempt) {
    fd = Locked(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd < 0) return errno;
    if (StillNamed(fd, path)) break;
    ::close(fd);
    if (attempt == 3) return EAGAIN;
  }
  if (const int err = writeAndFlush(fd)) {
    ::unlink(path.c_str());
    ::close(fd);
    return err;
  }
  out = fd;
  return 0;
}

}  // namespace festra
