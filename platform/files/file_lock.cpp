#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files/file_name_case.h"
#include "platform/files/posix/file_lock_move.h"
#include "platform/os/posix_helpers.h"

namespace festra {

namespace {

// Open-file-description locks far beyond any data: one byte at LockBase + pid.
// Taking the lock means locking the whole range first, so two sessions
// exclude each other, and then keeping only the own byte, so that a second
// session's F_OFD_GETLK finds the holder's process id in the start of the lock
// it runs into. Nothing is written anywhere, so it works in directories the
// user cannot write; the lock is not lost when this process opens and closes
// the file elsewhere, as a classic POSIX lock would be.
constexpr off_t LockBase = off_t{1} << 40;
constexpr off_t LockRange = off_t{1} << 23;  // above pid_max's limit of 2^22

bool SetLock(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return RetryOnInterrupt([&] { return ::fcntl(fd, F_OFD_SETLK, &fl); }) == 0;
}

// Locks the whole range on fd and keeps only this process's byte.
bool LockOwnByte(int fd) {
  if (!SetLock(fd, F_WRLCK, LockBase, LockRange)) return false;
  const off_t own = LockBase + ::getpid();
  SetLock(fd, F_UNLCK, LockBase, own - LockBase);
  SetLock(fd, F_UNLCK, own + 1, LockBase + LockRange - own - 1);
  return true;
}

pid_t HolderOf(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = LockBase;
  fl.l_len = LockRange;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return 0;
  // A holder still in the middle of taking it covers the whole range.
  if (fl.l_len != 1) return 0;
  return static_cast<pid_t>(fl.l_start - LockBase);
}

std::vector<FileLock*>& HeldLocks() {
  static std::vector<FileLock*> locks;
  return locks;
}

}  // namespace

FileLock::~FileLock() {
  Release();
}

bool FileLock::Acquire(const std::string& name, int& holder) {
  Release();
  holder = 0;
  const std::string found = FindFileName(name);
  // Another session's atomic save may swap the file between the open and the
  // lock: the lock counts only when the name still reaches the locked file.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(found.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return true;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return true;
    }
    if (!LockOwnByte(fd)) {
      const int err = errno;
      if (err == EAGAIN || err == EACCES) holder = HolderOf(fd);
      ::close(fd);
      return !(err == EAGAIN || err == EACCES);
    }
    struct stat now;
    if (::stat(found.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      fd_ = fd;
      device_ = static_cast<std::uint64_t>(st.st_dev);
      inode_ = static_cast<std::uint64_t>(st.st_ino);
      HeldLocks().push_back(this);
      return true;
    }
    ::close(fd);
  }
  return true;
}

void FileLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    auto& locks = HeldLocks();
    locks.erase(std::remove(locks.begin(), locks.end(), this), locks.end());
  }
  if (pendingFd_ >= 0) {
    ::close(pendingFd_);
    pendingFd_ = -1;
  }
}

bool FileLockMove::PrepareMove(std::uint64_t device, std::uint64_t inode, int newFd) {
  for (FileLock* lock : HeldLocks()) {
    if (lock->device_ != device || lock->inode_ != inode) continue;
    const int fd = ::fcntl(newFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || !LockOwnByte(fd)) {
      if (fd >= 0) ::close(fd);
      FinishMove(device, inode, false);
      return false;
    }
    lock->pendingFd_ = fd;
  }
  return true;
}

void FileLockMove::FinishMove(std::uint64_t device, std::uint64_t inode, bool moved) {
  for (FileLock* lock : HeldLocks()) {
    if (lock->device_ != device || lock->inode_ != inode || lock->pendingFd_ < 0) continue;
    if (moved) {
      ::close(lock->fd_);
      lock->fd_ = lock->pendingFd_;
      struct stat st;
      if (::fstat(lock->fd_, &st) == 0) {
        lock->device_ = static_cast<std::uint64_t>(st.st_dev);
        lock->inode_ = static_cast<std::uint64_t>(st.st_ino);
      }
    } else {
      ::close(lock->pendingFd_);
    }
    lock->pendingFd_ = -1;
  }
}

}  // namespace festra
