#include "platform/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "platform/file_name_case.h"
#include "platform/terminal_signals.h"

namespace festra {

namespace {

constexpr const char* LeftoverMark = ".festra-save-";
constexpr std::size_t LeftoverSuffix = 6;
// Bytes cut off by a shortening rewrite are held for putting back only up to
// this size; the data files are far smaller.
constexpr std::uint64_t CutBackupMax = 1 << 20;

std::string DirectoryOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string BaseOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Holds back the signals that end the program while a rewrite is under way.
class SignalHold {
 public:
  SignalHold() {
    sigset_t set;
    sigemptyset(&set);
    AddEndSignals(set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closes it now; the close's own error, or 0.
  int Close() {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_;
};

// 0, or the errno of the failed write.
int WriteAt(int fd, const std::uint8_t* data, std::size_t size, off_t at) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Reads [at, at + size); 0, or the errno of the failed read.
int ReadAt(int fd, std::vector<std::uint8_t>& out, off_t at, std::size_t size) {
  out.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, out.data() + got, size - got, at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return 0;
}

// Copies [start, end) of one file to the same place in another, in the kernel
// where it can, through a small buffer where it cannot.
int CopyRange(int from, int to, off_t start, off_t end) {
  off_t in = start;
  off_t out = start;
  while (in < end) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(end - in), 0);
    if (n > 0) continue;
    if (n == 0) return 0;  // the file ended early
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (in < end) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - in, 64 * 1024));
      if (const int err = ReadAt(from, buffer, in, want)) return err;
      if (buffer.empty()) return 0;
      if (const int err = WriteAt(to, buffer.data(), buffer.size(), in)) return err;
      in += static_cast<off_t>(buffer.size());
    }
  }
  return 0;
}

// Copies the data of [start, end) and leaves the holes as holes: the bytes
// behind a record are never read into memory and a sparse tail stays sparse.
// The caller sets the new file's length.
int CopySparseTail(int from, int to, off_t start, off_t end) {
  off_t at = start;
  while (at < end) {
    off_t data = ::lseek(from, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) return 0;  // only a hole is left
      return CopyRange(from, to, at, end);
    }
    if (data >= end) return 0;
    off_t hole = ::lseek(from, data, SEEK_HOLE);
    if (hole < 0 || hole > end) hole = end;
    if (const int err = CopyRange(from, to, data, hole)) return err;
    at = hole;
  }
  return 0;
}

std::vector<std::string> AttributeNames(int fd) {
  std::vector<std::string> names;
  const ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return names;
  std::vector<char> list(static_cast<std::size_t>(size));
  const ssize_t got = ::flistxattr(fd, list.data(), list.size());
  for (ssize_t i = 0; i < got;) {
    names.emplace_back(list.data() + i);
    i += static_cast<ssize_t>(names.back().size()) + 1;
  }
  return names;
}

// Gives `to` exactly the extended attributes (ACLs among them) of `from`;
// false when one cannot be copied or removed.
bool CopyAttributes(int from, int to) {
  const std::vector<std::string> old = AttributeNames(from);
  for (const std::string& name : AttributeNames(to)) {
    // A default ACL of the directory gives a new file an ACL of its own.
    if (std::find(old.begin(), old.end(), name) == old.end() &&
        ::fremovexattr(to, name.c_str()) != 0)
      return false;
  }
  for (const std::string& name : old) {
    const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (got < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0))
      return false;
  }
  return true;
}

// Removes the leftovers of interrupted rewrites of `base` in `dir`. A rewrite
// under way holds an exclusive flock on its temporary file, so only files that
// nobody is writing go.
void RemoveLeftovers(const std::string& dir, const std::string& base) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const int dfd = ::dirfd(d);
  while (const dirent* entry = ::readdir(d)) {
    if (!IsRewriteLeftover(base, entry->d_name)) continue;
    Descriptor fd(::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    struct stat again;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(dfd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        again.st_dev == st.st_dev && again.st_ino == st.st_ino)
      ::unlinkat(dfd, entry->d_name, 0);
  }
  ::closedir(d);
}

// A new temporary file beside the real file, marked as festra's own by its
// name and held under flock while it is written.
int CreateTemporary(const std::string& dir, const std::string& base, mode_t mode,
                    std::string& path) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[LeftoverSuffix];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      for (auto& r : random) r = static_cast<unsigned char>(::rand());
    }
    std::string suffix;
    for (const unsigned char r : random) suffix += alphabet[r % (sizeof alphabet - 1)];
    path = dir + "/." + base + LeftoverMark + suffix;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

void SyncDirectory(const std::string& dir) {
  Descriptor dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dfd.Get() >= 0) ::fsync(dfd.Get());
}

void StampWritten(int fd, std::span<const std::uint8_t> bytes, FileStamp& stamp) {
  struct stat st;
  stamp = FileStamp{};
  stamp.Taken = true;
  if (::fstat(fd, &st) == 0) StampFrom(st, stamp);
  stamp.Length = bytes.size();
  stamp.Digest = ContentDigest(bytes);
}

bool StillAsExpected(const std::string& real, const FileStamp* expected) {
  if (expected == nullptr) return true;
  const FileState state = CheckFileStamp(real, *expected);
  // A file removed since the load is written anew; one that appeared since a
  // load that found none, or that differs, is another program's.
  return state == FileState::AsLoaded || (state == FileState::Missing);
}

enum class Replace { Done, NotHere };

// The atomic replace beside the real file. NotHere when a new file could not
// take the old one's place unnoticed; the caller then writes in place.
Replace ReplaceBeside(const std::string& real, const struct stat* old,
                      std::span<const std::uint8_t> bytes, TailRule tail, const FileStamp* expected,
                      RewriteResult& result) {
  const std::string dir = DirectoryOf(real);
  const std::string base = BaseOf(real);
  Descriptor from(old != nullptr ? ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1);
  struct stat st {};
  if (old != nullptr) {
    if (from.Get() < 0 || ::fstat(from.Get(), &st) != 0 || st.st_ino != old->st_ino ||
        st.st_dev != old->st_dev)
      return Replace::NotHere;
  }
  std::string tmp;
  // A new file gets the umask (or the directory's default ACL) as any other
  // file would; a replacement takes the old file's mode below.
  Descriptor to(CreateTemporary(dir, base, old != nullptr ? 0600 : 0666, tmp));
  if (to.Get() < 0) {
    if (old != nullptr) return Replace::NotHere;
    result.Error = DosErrorForName(errno, real, true);
    return Replace::Done;
  }
  bool prepared = false;
  auto giveUp = [&](Replace how, int err) {
    if (prepared) FileLock::FinishMove(st.st_dev, st.st_ino, false);
    ::unlink(tmp.c_str());
    if (how == Replace::Done && err != 0) result.Error = DosErrorFromErrno(err, true);
    return how;
  };
  if (old != nullptr) {
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(to.Get(), st.st_uid, st.st_gid) != 0)
      return giveUp(Replace::NotHere, 0);
  }
  if (const int err = WriteAt(to.Get(), bytes.data(), bytes.size(), 0))
    return giveUp(Replace::Done, err);
  if (old != nullptr && tail == TailRule::Keep &&
      static_cast<std::uint64_t>(st.st_size) > bytes.size()) {
    if (const int err =
            CopySparseTail(from.Get(), to.Get(), static_cast<off_t>(bytes.size()), st.st_size))
      return giveUp(Replace::Done, err);
    if (::ftruncate(to.Get(), st.st_size) != 0) return giveUp(Replace::Done, errno);
  }
  if (old != nullptr) {
    // After the chown, which clears the set-id bits.
    if (::fchmod(to.Get(), st.st_mode & 07777) != 0) return giveUp(Replace::NotHere, 0);
    if (!CopyAttributes(from.Get(), to.Get())) return giveUp(Replace::NotHere, 0);
    if (!FileLock::PrepareMove(st.st_dev, st.st_ino, to.Get())) return giveUp(Replace::NotHere, 0);
    prepared = true;
  }
  if (::fsync(to.Get()) != 0) return giveUp(Replace::Done, errno);
  // The last look before the name moves: a change since the first look wins.
  if (!StillAsExpected(real, expected)) {
    result.Changed = true;
    return giveUp(Replace::Done, 0);
  }
  int moved;
  if (old != nullptr) {
    moved = ::rename(tmp.c_str(), real.c_str());
  } else {
    // A file that appeared meanwhile is not overwritten.
    moved = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, real.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EEXIST) {
      result.Changed = true;
      return giveUp(Replace::Done, 0);
    }
    if (moved != 0 && errno == EINVAL) moved = ::rename(tmp.c_str(), real.c_str());
  }
  if (moved != 0) {
    // A sticky directory, for one, lets nobody but the owner replace a file.
    const int err = errno;
    if (old != nullptr && (err == EPERM || err == EACCES || err == EBUSY))
      return giveUp(Replace::NotHere, 0);
    return giveUp(Replace::Done, err);
  }
  if (prepared) FileLock::FinishMove(st.st_dev, st.st_ino, true);
  SyncDirectory(dir);
  StampWritten(to.Get(), bytes, result.Stamp);
  to.Close();
  return Replace::Done;
}

// Writes into the file itself, keeping every name, link, owner and attribute;
// the old bytes are held in memory and put back when a write fails.
void WriteInPlace(const std::string& real, std::span<const std::uint8_t> bytes, TailRule tail,
                  RewriteResult& result) {
  result.InPlace = true;
  Descriptor fd(::open(real.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) {
    result.Error = DosErrorForName(errno, real, true);
    return;
  }
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    result.Error = DosAccessDenied;
    return;
  }
  const auto oldSize = static_cast<std::uint64_t>(st.st_size);
  std::vector<std::uint8_t> head;
  if (const int err =
          ReadAt(fd.Get(), head, 0,
                 static_cast<std::size_t>(std::min<std::uint64_t>(oldSize, bytes.size())))) {
    result.Error = DosErrorFromErrno(err);
    return;
  }
  const bool cuts = tail == TailRule::Cut && oldSize > bytes.size();
  std::vector<std::uint8_t> cut;
  if (cuts && oldSize - bytes.size() <= CutBackupMax) {
    if (const int err = ReadAt(fd.Get(), cut, static_cast<off_t>(bytes.size()),
                               static_cast<std::size_t>(oldSize - bytes.size()))) {
      result.Error = DosErrorFromErrno(err);
      return;
    }
  }
  auto putBack = [&](int err) {
    WriteAt(fd.Get(), head.data(), head.size(), 0);
    if (!cut.empty()) WriteAt(fd.Get(), cut.data(), cut.size(), static_cast<off_t>(bytes.size()));
    // Best effort: the error reported is the one that failed the write. (A
    // cast to void does not quiet warn_unused_result under _FORTIFY_SOURCE.)
    if ((oldSize < bytes.size() || !cut.empty()) &&
        ::ftruncate(fd.Get(), static_cast<off_t>(oldSize)) != 0) {
    }
    ::fsync(fd.Get());
    result.Error = DosErrorFromErrno(err, true);
  };
  if (const int err = WriteAt(fd.Get(), bytes.data(), bytes.size(), 0)) return putBack(err);
  if (cuts && ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) return putBack(errno);
  if (::fsync(fd.Get()) != 0) return putBack(errno);
  StampWritten(fd.Get(), bytes, result.Stamp);
  if (const int err = fd.Close()) result.Error = DosErrorFromErrno(err, true);
}

}  // namespace

std::string RealFileOf(const std::string& name) {
  std::string path = name;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    std::string next(target.data(), static_cast<std::size_t>(n));
    if (next[0] != '/') next = DirectoryOf(path) + "/" + next;
    path = next;
  }
  return name;  // a loop of links: opening the name reports it
}

bool IsRewriteLeftover(const std::string& base, const std::string& entry) {
  const std::string prefix = "." + base + LeftoverMark;
  if (entry.size() != prefix.size() + LeftoverSuffix ||
      entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  return std::all_of(
      entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      });
}

RewriteResult RewriteFile(const std::string& name, std::span<const std::uint8_t> bytes,
                          TailRule tail, const FileStamp* expected) {
  SignalHold hold;
  RewriteResult result;
  if (expected != nullptr && !expected->Taken) expected = nullptr;
  const std::string real = RealFileOf(FindFileName(name));
  RemoveLeftovers(DirectoryOf(real), BaseOf(real));
  if (!StillAsExpected(real, expected)) {
    result.Changed = true;
    return result;
  }
  struct stat st;
  if (::stat(real.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      result.Error = DosErrorForName(errno, real, true);
      return result;
    }
    ReplaceBeside(real, nullptr, bytes, tail, expected, result);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.Error = DosAccessDenied;
    return result;
  }
  // A file the user may not write is refused, whatever its directory allows.
  if (::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0) {
    result.Error = DosErrorFromErrno(errno, true);
    return result;
  }
  if (st.st_nlink == 1 && ReplaceBeside(real, &st, bytes, tail, expected, result) == Replace::Done)
    return result;
  WriteInPlace(real, bytes, tail, result);
  return result;
}

}  // namespace festra
