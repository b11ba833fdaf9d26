#include "platform/files/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_lock.h"
#include "platform/files/file_name_case.h"
#include "platform/files/posix/dos_file_posix.h"
#include "platform/files/posix/file_lock_move.h"
#include "platform/files/real_file.h"
#include "platform/files/save_journal.h"
#include "platform/files/save_notice.h"
#include "platform/files/stat_stamp.h"
#include "platform/files/unnamed_file.h"
#include "platform/os/posix_helpers.h"
#include "platform/os/signal_hold.h"

namespace festra {

namespace {

constexpr const char* LeftoverMark = ".festra-save-";
constexpr std::size_t LeftoverSuffix = 6;
// Bytes cut off by a shortening rewrite are held for putting back only up to
// this size; the data files are far smaller.
constexpr std::uint64_t CutBackupMax = 1 << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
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
    std::vector<std::uint8_t> buffer;
    while (in < end) {
      const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - in, 64 * 1024));
      if (const int err = ReadAllAt(from, buffer, in, want)) return err;
      if (buffer.empty()) return 0;
      if (const int err = WriteAllAt(to, buffer.data(), buffer.size(), in)) return err;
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

// The names of the file's extended attributes; false when they cannot be
// read. A list that grew between the call that sizes it and the one that
// reads it (ERANGE) is asked for again.
bool AttributeNames(int fd, std::vector<std::string>& names) {
  names.clear();
  std::vector<char> list;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    if (size == 0) return true;
    list.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    for (ssize_t i = 0; i < got;) {
      names.emplace_back(list.data() + i);
      i += static_cast<ssize_t>(names.back().size()) + 1;
    }
    return true;
  }
  return false;
}

// Gives `to` exactly the extended attributes (ACLs among them) of `from`;
// false when one cannot be copied or removed. The trusted.* ones exist for
// root alone: another user's replace cannot see them, and loses them.
bool CopyAttributes(int from, int to) {
  std::vector<std::string> old;
  std::vector<std::string> made;
  if (!AttributeNames(from, old) || !AttributeNames(to, made)) return false;
  for (const std::string& name : made) {
    // A default ACL of the directory gives a new file an ACL of its own.
    if (std::find(old.begin(), old.end(), name) == old.end() &&
        ::fremovexattr(to, name.c_str()) != 0)
      return false;
  }
  for (const std::string& name : old) {
    std::vector<char> value;
    ssize_t got = -1;
    for (int attempt = 0; attempt < 8 && got < 0; ++attempt) {
      const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
      if (size < 0) return false;
      value.resize(static_cast<std::size_t>(size));
      got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
      if (got < 0 && errno != ERANGE) return false;
    }
    if (got < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0))
      return false;
  }
  return true;
}

// Removes the leftovers of interrupted rewrites of `base` in `dir`. A rewrite
// under way holds an exclusive flock on its temporary file from before it has
// a name, so only files that nobody is writing go.
void RemoveLeftovers(const std::string& dir, const std::string& base) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const int dfd = ::dirfd(d);
  while (const dirent* entry = ::readdir(d)) {
    if (!IsRewriteLeftover(base, entry->d_name)) continue;
    Descriptor fd(
        ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    struct stat again;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Held by a rewrite, or a file system that cannot tell: left alone.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(dfd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        again.st_dev == st.st_dev && again.st_ino == st.st_ino)
      ::unlinkat(dfd, entry->d_name, 0);
  }
  ::closedir(d);
}

std::string RandomSuffix() {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[LeftoverSuffix];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    for (auto& r : random) r = static_cast<unsigned char>(::rand());
  }
  std::string suffix;
  for (const unsigned char r : random) suffix += alphabet[r % (sizeof alphabet - 1)];
  return suffix;
}

// A new file in `dir`, locked before anyone can see it: an unnamed O_TMPFILE
// (`path` stays empty until it is linked in), or where the file system has
// none a hidden file named as festra's own, locked at once.
int CreateTemporary(const std::string& dir, const std::string& base, mode_t mode,
                    std::string& path) {
  path.clear();
  // Where it is refused (a file system without it, among others) the named
  // file below gives the error that counts.
  if (const int fd = MakeUnnamed(dir, mode); fd >= 0) return fd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = dir + "/." + base + LeftoverMark + RandomSuffix();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      if (RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX); }) == 0) return fd;
      const int err = errno;
      ::unlink(path.c_str());
      ::close(fd);
      errno = err;
      return -1;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Gives an unnamed temporary file its hidden name, so that it can be renamed
// over the real file; 0 or the errno.
int NameTemporary(int fd, const std::string& dir, const std::string& base, std::string& path) {
  if (!path.empty()) return 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = dir + "/." + base + LeftoverMark + RandomSuffix();
    const int err = LinkUnnamed(fd, name);
    if (err == 0) {
      path = name;
      return 0;
    }
    if (err != EEXIST) return err;
  }
  return EEXIST;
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

// The open file `fd` is still what the stamp says.
bool OpenFileAsStamped(int fd, const FileStamp& stamp) {
  struct stat st;
  if (!stamp.Exists || ::fstat(fd, &st) != 0) return false;
  FileStamp now;
  StampFrom(st, now);
  if (now.Device != stamp.Device || now.Inode != stamp.Inode || now.Size != stamp.Size ||
      now.ModifiedSeconds != stamp.ModifiedSeconds ||
      now.ModifiedNanoseconds != stamp.ModifiedNanoseconds)
    return false;
  std::vector<std::uint8_t> head;
  return ReadAllAt(fd, head, 0, stamp.Length) == 0 && head.size() == stamp.Length &&
         ContentDigest(head) == stamp.Digest;
}

// Another program wrote the old file between the last look and the rename:
// what it wrote is copied beside the real file for the sysop, as
// "FESTRA.SWP.other" (or "FESTRA.SWP.other-2" and on); the name, or empty.
std::string KeepOthersContent(int from, const std::string& real, mode_t mode) {
  struct stat st;
  if (::fstat(from, &st) != 0) return {};
  for (int n = 1; n < 100; ++n) {
    const std::string name = real + ".other" + (n == 1 ? "" : "-" + std::to_string(n));
    Descriptor to(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (to.Get() < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    if (CopySparseTail(from, to.Get(), 0, st.st_size) != 0 ||
        ::ftruncate(to.Get(), st.st_size) != 0 || ::fsync(to.Get()) != 0) {
      ::unlink(name.c_str());
      return {};
    }
    return name;
  }
  return {};
}

// Whether a process other than this one has the file (device, inode) open for
// writing, as a program that updates its own file keeps it: what it writes
// after a rename would go into the replaced file and be lost. A write lease is
// granted only on a file nobody else has open, where this user owns it; where
// it is not (this festra's own lock holds the file open), the open files of
// the processes this user may look at tell. A process this user may not look
// at, and one that has the file mapped alone, is not seen.
bool OpenForWritingElsewhere(int fd, const struct stat& file) {
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  const std::string self = std::to_string(::getpid());
  bool found = false;
  while (const dirent* p = ::readdir(proc)) {
    if (p->d_name[0] < '1' || p->d_name[0] > '9' || self == p->d_name) continue;
    const std::string base = std::string("/proc/") + p->d_name;
    DIR* fds = ::opendir((base + "/fd").c_str());
    if (fds == nullptr) continue;
    while (const dirent* e = ::readdir(fds)) {
      struct stat st;
      if (e->d_name[0] == '.' || ::fstatat(::dirfd(fds), e->d_name, &st, 0) != 0 ||
          st.st_dev != file.st_dev || st.st_ino != file.st_ino)
        continue;
      // "flags:" in octal: the access mode is its lowest two bits.
      std::vector<std::uint8_t> info;
      Descriptor in(::open((base + "/fdinfo/" + e->d_name).c_str(), O_RDONLY | O_CLOEXEC));
      if (in.Get() < 0 || ReadAllAt(in.Get(), info, 0, 512) != 0) continue;
      const std::string text(info.begin(), info.end());
      const std::size_t at = text.find("flags:");
      if (at == std::string::npos) continue;
      const unsigned long flags = std::strtoul(text.c_str() + at + 6, nullptr, 8);
      if ((flags & O_ACCMODE) != O_RDONLY) found = true;
    }
    ::closedir(fds);
    if (found) break;
  }
  ::closedir(proc);
  return found;
}

enum class Replace { Done, NotHere };

// A replacement beside the real file: the new file, written, flushed and
// given the old one's owner, mode, attributes and locks, not yet in its place.
struct Replacement {
  std::string Dir;
  std::string Base;
  bool Exists = false;  // a file is to be replaced (else one is made)
  struct stat Old {};
  Descriptor From;  // the old file
  Descriptor To;    // the new one
  std::string Tmp;  // its hidden name, once it has one
  bool LockMoved = false;

  // Undoes what was prepared; `how` passes through.
  Replace GiveUp(Replace how, int err, RewriteResult& result) {
    if (LockMoved) FileLockMove::FinishMove(Old.st_dev, Old.st_ino, false);
    LockMoved = false;
    if (!Tmp.empty()) ::unlink(Tmp.c_str());
    if (how == Replace::Done && err != 0) result.Error = DosErrorFromErrno(err, true);
    return how;
  }
};

// Makes the new file. NotHere when it could not take the old one's place
// unnoticed; the caller then writes in place.
Replace PrepareReplacement(const std::string& real, const struct stat* old,
                           std::span<const std::uint8_t> bytes, TailRule tail, Replacement& r,
                           RewriteResult& result) {
  r.Dir = DirectoryOf(real);
  r.Base = BaseOf(real);
  r.Exists = old != nullptr;
  if (r.Exists) {
    // A directory that keeps every entry would keep the temporary file too.
    if (DirectoryKeepsEntries(r.Dir)) return Replace::NotHere;
    r.From.Reset(::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (r.From.Get() < 0 || ::fstat(r.From.Get(), &r.Old) != 0 || r.Old.st_ino != old->st_ino ||
        r.Old.st_dev != old->st_dev)
      return Replace::NotHere;
  }
  // A new file gets the umask (or the directory's default ACL) as any other
  // file would; a replacement takes the old file's mode below.
  r.To.Reset(CreateTemporary(r.Dir, r.Base, r.Exists ? 0600 : 0666, r.Tmp));
  if (r.To.Get() < 0) {
    if (r.Exists) return Replace::NotHere;
    result.Error = DosErrorForName(errno, real, true);
    return Replace::Done;
  }
  const struct stat& st = r.Old;
  if (r.Exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
      ::fchown(r.To.Get(), st.st_uid, st.st_gid) != 0)
    return r.GiveUp(Replace::NotHere, 0, result);
  if (const int err = WriteAllAt(r.To.Get(), bytes.data(), bytes.size(), 0))
    return r.GiveUp(Replace::Done, err, result);
  if (r.Exists && tail == TailRule::Keep && static_cast<std::uint64_t>(st.st_size) > bytes.size()) {
    if (const int err =
            CopySparseTail(r.From.Get(), r.To.Get(), static_cast<off_t>(bytes.size()), st.st_size))
      return r.GiveUp(Replace::Done, err, result);
    if (::ftruncate(r.To.Get(), st.st_size) != 0) return r.GiveUp(Replace::Done, errno, result);
  }
  if (r.Exists) {
    // After the chown, which clears the set-id bits.
    if (::fchmod(r.To.Get(), st.st_mode & 07777) != 0) return r.GiveUp(Replace::NotHere, 0, result);
    if (!CopyAttributes(r.From.Get(), r.To.Get())) return r.GiveUp(Replace::NotHere, 0, result);
    if (!FileLockMove::PrepareMove(st.st_dev, st.st_ino, r.To.Get()))
      return r.GiveUp(Replace::NotHere, 0, result);
    r.LockMoved = true;
  }
  if (::fsync(r.To.Get()) != 0) return r.GiveUp(Replace::Done, errno, result);
  return Replace::Done;
}

// Puts the new file in the old one's place: the last look at the stamp, the
// rename (or, for a new file, the link that overwrites nothing), and a look at
// the old file afterwards for a write that came in the last moment.
Replace CommitReplacement(const std::string& real, std::span<const std::uint8_t> bytes,
                          const FileStamp* expected, Replacement& r, RewriteResult& result) {
  if (r.Exists) {
    if (const int err = NameTemporary(r.To.Get(), r.Dir, r.Base, r.Tmp))
      return r.GiveUp(Replace::NotHere, err, result);
  }
  // The last look before the name moves: a change since the first look wins.
  if (!StillAsExpected(real, expected)) {
    result.Changed = true;
    return r.GiveUp(Replace::Done, 0, result);
  }
  // Another program that holds the file open for writing: written in place,
  // so that what it writes later lands in the file.
  if (r.Exists && OpenForWritingElsewhere(r.From.Get(), r.Old))
    return r.GiveUp(Replace::NotHere, 0, result);
  int moved = 0;
  if (r.Exists) {
    moved = ::rename(r.Tmp.c_str(), real.c_str()) == 0 ? 0 : errno;
  } else if (r.Tmp.empty()) {
    // Linked in under the real name: a file that appeared meanwhile stays.
    moved = LinkUnnamed(r.To.Get(), real);
  } else {
    moved = ::renameat2(AT_FDCWD, r.Tmp.c_str(), AT_FDCWD, real.c_str(), RENAME_NOREPLACE) == 0
                ? 0
                : errno;
    if (moved == EINVAL) moved = ::rename(r.Tmp.c_str(), real.c_str()) == 0 ? 0 : errno;
  }
  if (!r.Exists && moved == EEXIST) {
    result.Changed = true;
    return r.GiveUp(Replace::Done, 0, result);
  }
  if (moved != 0) {
    // A sticky directory, for one, lets nobody but the owner replace a file.
    if (r.Exists && (moved == EPERM || moved == EACCES || moved == EBUSY))
      return r.GiveUp(Replace::NotHere, 0, result);
    return r.GiveUp(Replace::Done, moved, result);
  }
  if (r.LockMoved) FileLockMove::FinishMove(r.Old.st_dev, r.Old.st_ino, true);
  r.LockMoved = false;
  r.Tmp.clear();
  SyncDirectory(r.Dir);
  StampWritten(r.To.Get(), bytes, result.Stamp);
  r.To.Close();
  if (r.Exists && expected != nullptr && expected->Exists &&
      !OpenFileAsStamped(r.From.Get(), *expected)) {
    result.KeptElsewhere = KeepOthersContent(r.From.Get(), real, r.Old.st_mode & 0666);
    result.ChangedDuring = true;
  }
  return Replace::Done;
}

Replace ReplaceBeside(const std::string& real, const struct stat* old,
                      std::span<const std::uint8_t> bytes, TailRule tail, const FileStamp* expected,
                      RewriteResult& result) {
  Replacement r;
  if (PrepareReplacement(real, old, bytes, tail, r, result) == Replace::NotHere)
    return Replace::NotHere;
  if (result.Error) return Replace::Done;
  return CommitReplacement(real, bytes, expected, r, result);
}

// Writes into the file itself, keeping every name, link, owner and attribute.
// A journal of the new content is made durable first, so that a save stopped
// at any moment is completed by whoever opens the file next; the old bytes
// are held in memory and put back when a write fails.
void WriteInPlace(const std::string& real, const std::string& shown,
                  std::span<const std::uint8_t> bytes, TailRule tail, const FileStamp* expected,
                  RewriteResult& result) {
  result.InPlace = true;
  Descriptor fd(RetryOnInterrupt(
      [&] { return ::open(real.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }));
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
          ReadAllAt(fd.Get(), head, 0,
                    static_cast<std::size_t>(std::min<std::uint64_t>(oldSize, bytes.size())))) {
    result.Error = DosErrorFromErrno(err);
    return;
  }
  const bool cuts = tail == TailRule::Cut && oldSize > bytes.size();
  std::vector<std::uint8_t> cut;
  if (cuts && oldSize - bytes.size() <= CutBackupMax) {
    if (const int err = ReadAllAt(fd.Get(), cut, static_cast<off_t>(bytes.size()),
                                  static_cast<std::size_t>(oldSize - bytes.size()))) {
      result.Error = DosErrorFromErrno(err);
      return;
    }
  }
  const std::uint64_t length =
      tail == TailRule::Cut ? bytes.size() : std::max<std::uint64_t>(oldSize, bytes.size());
  SaveJournal journal;
  if (const int err = journal.Begin(real, fd.Get(), bytes, length)) {
    // Another festra is saving the file at this very moment.
    if (err == EBUSY) {
      result.Changed = true;
      return;
    }
    // No place takes a journal: the file is written in place without one,
    // as the DOS program always wrote it, and that is told once a run.
    static std::set<std::string> told;
    if (told.insert(real).second) TellSaveNotice({SaveNotice::Kind::NoJournal, shown, {}, {}});
  }
  // The last look before the first byte changes.
  if (expected != nullptr && !OpenFileAsStamped(fd.Get(), *expected)) {
    journal.Finish();
    result.Changed = true;
    return;
  }
  auto putBack = [&](int err) {
    bool back = WriteAllAt(fd.Get(), head.data(), head.size(), 0) == 0;
    if (!cut.empty())
      back = WriteAllAt(fd.Get(), cut.data(), cut.size(), static_cast<off_t>(bytes.size())) == 0 &&
             back;
    if ((oldSize < bytes.size() || !cut.empty()) &&
        ::ftruncate(fd.Get(), static_cast<off_t>(oldSize)) != 0)
      back = false;
    back = ::fsync(fd.Get()) == 0 && back && (!cuts || !cut.empty());
    // Put back whole: the journal goes. Else it stays, the file being neither
    // old nor new, and the next opener completes the save: said with the
    // failure, so that a save told as failed is not finished unannounced.
    if (back)
      journal.Finish();
    else if (journal.Begun())
      TellSaveNotice({SaveNotice::Kind::FinishedNextOpen, shown, {}, {}});
    result.Error = DosErrorFromErrno(err, true);
  };
  if (const int err = WriteAllAt(fd.Get(), bytes.data(), bytes.size(), 0)) return putBack(err);
  if (cuts && ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) return putBack(errno);
  if (::fsync(fd.Get()) != 0) return putBack(errno);
  journal.Finish();
  StampWritten(fd.Get(), bytes, result.Stamp);
  if (const int err = fd.Close()) result.Error = DosErrorFromErrno(err, true);
}

}  // namespace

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
  const RealFile found = ResolveRealFile(FindFileName(name));
  if (found.Refused) {
    result.Error = DosAccessDenied;
    return result;
  }
  const std::string& real = found.Path;
  // A save that was stopped part way is completed first; one under way in
  // another festra right now is another program's change.
  std::vector<std::uint8_t> view;
  if (FinishInterruptedSave(real, BaseOf(name), view) &&
      ::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) == 0) {
    result.Changed = true;
    return result;
  }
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
    // No new file through another user's dangling link.
    if (found.ThroughOthersLink) {
      result.Error = DosAccessDenied;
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
  if (st.st_nlink == 1 &&
      ReplaceBeside(real, &st, bytes, tail, expected, result) == Replace::Done) {
    if (result.ChangedDuring)
      TellSaveNotice({SaveNotice::Kind::ChangedDuringSave,
                      BaseOf(name),
                      result.KeptElsewhere.empty() ? std::string() : BaseOf(result.KeptElsewhere),
                      {}});
    return result;
  }
  WriteInPlace(real, BaseOf(name), bytes, tail, expected, result);
  return result;
}

}  // namespace festra
