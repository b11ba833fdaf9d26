#include "platform/files/save_journal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "platform/files/file_name_case.h"
#include "platform/files/file_stamp.h"
#include "platform/files/real_file.h"
#include "platform/files/save_notice.h"
#include "platform/os/posix_helpers.h"
#include "platform/os/signal_hold.h"

namespace festra {

namespace {

// The layout: the magic, then little-endian 64-bit device, inode, the
// file's birth time (seconds, nanoseconds; 0 where the file system keeps
// none), the length the file is to have, the size of the content, the length
// the file had and the size of its old bytes kept; the content; those old
// bytes; the digest of all that before it. The birth time keeps a journal
// from a file that got the inode once it was free again; the old bytes tell a
// file the save left half written from one that someone wrote since.
constexpr std::array<char, 8> Magic = {'F', 'e', 's', 't', 'r', 'a', 'J', '3'};
constexpr std::size_t HeaderSize = 8 + 8 * 8;
constexpr std::size_t JournalMax = std::size_t{16} << 20;

void Put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t Get64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

struct Identity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t BornSeconds = 0;
  std::uint64_t BornNanoseconds = 0;
  bool operator==(const Identity&) const = default;
};

// The identity of the open file `fd`, or of the file `name` names.
bool IdentityOf(int fd, const char* name, Identity& id) {
  struct statx sx {};
  const int flags = name[0] == '\0' ? AT_EMPTY_PATH : 0;
  if (::statx(fd, name, flags, STATX_INO | STATX_BTIME, &sx) != 0) return false;
  id.Device = ::makedev(sx.stx_dev_major, sx.stx_dev_minor);
  id.Inode = sx.stx_ino;
  if ((sx.stx_mask & STATX_BTIME) != 0) {
    id.BornSeconds = static_cast<std::uint64_t>(sx.stx_btime.tv_sec);
    id.BornNanoseconds = sx.stx_btime.tv_nsec;
  }
  return true;
}

struct Journal {
  Identity File;
  std::uint64_t Length = 0;
  std::vector<std::uint8_t> Content;
  // The file before the save: its length, and its bytes from the start as far
  // as the save writes over them or cuts them off. Beyond, up to the length,
  // are the bytes that the save leaves as they are.
  std::uint64_t OldLength = 0;
  std::vector<std::uint8_t> Old;
};

// How many of the file's old bytes the save writes over or cuts off.
std::uint64_t OldTouched(std::uint64_t contentSize, std::uint64_t length, std::uint64_t oldLength) {
  return length < oldLength ? oldLength : std::min(contentSize, oldLength);
}

std::vector<std::uint8_t> Encode(const Journal& j) {
  std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
  out.reserve(HeaderSize + j.Content.size() + j.Old.size() + 8);
  Put64(out, j.File.Device);
  Put64(out, j.File.Inode);
  Put64(out, j.File.BornSeconds);
  Put64(out, j.File.BornNanoseconds);
  Put64(out, j.Length);
  Put64(out, j.Content.size());
  Put64(out, j.OldLength);
  Put64(out, j.Old.size());
  out.insert(out.end(), j.Content.begin(), j.Content.end());
  out.insert(out.end(), j.Old.begin(), j.Old.end());
  Put64(out, ContentDigest(out));
  return out;
}

// False when the bytes are not one whole journal.
bool Decode(const std::vector<std::uint8_t>& in, Journal& j) {
  if (in.size() < HeaderSize + 8 || !std::equal(Magic.begin(), Magic.end(), in.begin()))
    return false;
  const std::uint64_t size = Get64(in.data() + 48);
  const std::uint64_t oldSize = Get64(in.data() + 64);
  const std::uint64_t room = in.size() - HeaderSize - 8;
  if (size > room || oldSize != room - size) return false;
  const std::span<const std::uint8_t> covered(in.data(), in.size() - 8);
  if (ContentDigest(covered) != Get64(in.data() + in.size() - 8)) return false;
  j.File.Device = Get64(in.data() + 8);
  j.File.Inode = Get64(in.data() + 16);
  j.File.BornSeconds = Get64(in.data() + 24);
  j.File.BornNanoseconds = Get64(in.data() + 32);
  j.Length = Get64(in.data() + 40);
  j.OldLength = Get64(in.data() + 56);
  if (j.Length < size || oldSize != OldTouched(size, j.Length, j.OldLength)) return false;
  const auto content = in.begin() + static_cast<std::ptrdiff_t>(HeaderSize);
  j.Content.assign(content, content + static_cast<std::ptrdiff_t>(size));
  j.Old.assign(content + static_cast<std::ptrdiff_t>(size), in.end() - 8);
  return true;
}

// Lowercase hex without the C library's printf: each open of a data file
// names a journal, and printf would be code the main screen touches for it.
std::string Hex(std::uint64_t v) {
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
  return std::string(buf, end);
}

std::string StateJournalName(std::uint64_t device, std::uint64_t inode) {
  return JournalStateDirectory() + "/" + Hex(device) + "-" + Hex(inode) + ".journal";
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Makes the directory and those above it, for the user alone.
int MakeDirectories(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const std::string parent = DirectoryOf(dir);
  if (parent != dir)
    if (const int err = MakeDirectories(parent)) return err;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// A journal is applied only when its owner could have written the file
// itself: nobody else can make festra write a file through one.
bool OwnerMayWrite(const struct stat& journal, const struct stat& file) {
  if (journal.st_uid == 0 || journal.st_uid == ::geteuid()) return true;
  if (journal.st_uid == file.st_uid && (file.st_mode & S_IWUSR) != 0) return true;
  if (journal.st_gid == file.st_gid && (file.st_mode & S_IWGRP) != 0) return true;
  return (file.st_mode & S_IWOTH) != 0;
}

// The journal's own file, made whole before it gets its name: O_TMPFILE
// linked in once written and locked, so that nobody finds it half made. 0 or
// the errno; EEXIST when the name is taken.
int MakeJournal(const std::string& path, const std::vector<std::uint8_t>& bytes, mode_t mode,
                int& out) {
  const std::string dir = DirectoryOf(path);
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0) {
    ::flock(fd, LOCK_EX);
    int err = WriteAllAt(fd, bytes.data(), bytes.size(), 0);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err == 0) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        out = fd;
        return 0;
      }
      err = errno;
    }
    ::close(fd);
    // Without /proc the file is made under its name below.
    if (err != ENOENT) return err;
  }
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  ::flock(fd, LOCK_EX);
  int err = WriteAllAt(fd, bytes.data(), bytes.size(), 0);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (err != 0) {
    ::unlink(path.c_str());
    ::close(fd);
    return err;
  }
  out = fd;
  return 0;
}

bool HeldByASave(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// Reads a journal that is there; -1 when none is, else its descriptor (held
// open, not locked) with `whole` telling whether it is a whole journal.
int OpenJournal(const std::string& path, struct stat& st, Journal& j, bool& whole) {
  const int fd = RetryOnInterrupt([&] {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > JournalMax) {
    ::close(fd);
    return -1;
  }
  std::vector<std::uint8_t> bytes;
  whole = ReadAllAt(fd, bytes, 0, static_cast<std::size_t>(st.st_size)) == 0 && Decode(bytes, j);
  return fd;
}

// Still the file of that name, not yet removed by the save that made it.
bool StillNamed(int fd, const std::string& path) {
  struct stat held;
  struct stat named;
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Removes a journal whose save is over; a journal that cannot be removed is
// emptied, so that nobody applies it again. False when it is still there.
bool RemoveJournal(const std::string& path) {
  if (::unlink(path.c_str()) == 0) {
    SyncDirectory(DirectoryOf(path));
    return true;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::fsync(fd);
  ::close(fd);
  return true;
}

// The file as the journal's save leaves it: the content, then the file's own
// bytes up to the length.
std::vector<std::uint8_t> ViewOf(const std::string& real, const Journal& j) {
  std::vector<std::uint8_t> view = j.Content;
  if (j.Length <= view.size()) return view;
  const int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  std::vector<std::uint8_t> tail;
  if (fd >= 0) {
    (void)ReadAllAt(fd, tail, static_cast<std::int64_t>(view.size()),
                    static_cast<std::size_t>(j.Length - view.size()));
    ::close(fd);
  }
  view.insert(view.end(), tail.begin(), tail.end());
  view.resize(static_cast<std::size_t>(j.Length), 0);
  return view;
}

enum class FileState {
  LeftBySave,    // as the save could have left it, stopped at some moment
  ChangedSince,  // written by someone else since the save stopped
  Unknown,       // it could not be read
};

// Whether the open file is as the journal's save leaves it when stopped at
// any moment: its length from the old one to the new one, and each byte that
// the save writes or cuts off the old or the new one at its place. Zero also
// counts beyond the old end: after a crash, a file the save made longer may
// have its length and not yet the bytes there. The bytes the save leaves as
// they are are not looked at (nor is a long tail read): completing the save
// keeps whatever they are.
FileState StateOf(int fd, const Journal& j) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return FileState::Unknown;
  const auto size = static_cast<std::uint64_t>(now.st_size);
  if (size < std::min(j.OldLength, j.Length) || size > std::max(j.OldLength, j.Length))
    return FileState::ChangedSince;
  const auto oldAt = [&](std::uint64_t at, std::uint8_t b) {
    return at < j.Old.size() ? b == j.Old[at] : at >= j.OldLength && b == 0;
  };
  std::vector<std::uint8_t> bytes;
  const auto written = static_cast<std::size_t>(std::min<std::uint64_t>(size, j.Content.size()));
  if (ReadAllAt(fd, bytes, 0, written) != 0 || bytes.size() != written) return FileState::Unknown;
  for (std::size_t at = 0; at < bytes.size(); ++at)
    if (bytes[at] != j.Content[at] && !oldAt(at, bytes[at])) return FileState::ChangedSince;
  // What lies past the new length is the old file's, not yet cut off.
  if (size > j.Length) {
    const auto from = std::max<std::uint64_t>(j.Length, j.Content.size());
    if (ReadAllAt(fd, bytes, static_cast<std::int64_t>(from),
                  static_cast<std::size_t>(size - from)) != 0 ||
        bytes.size() != size - from)
      return FileState::Unknown;
    for (std::size_t at = 0; at < bytes.size(); ++at)
      if (!oldAt(from + at, bytes[at])) return FileState::ChangedSince;
  }
  return FileState::LeftBySave;
}

enum class Outcome { Finished, ChangedSince, NotFinished };

// Writes the journal's content into the file, where the file is still as the
// save left it and this user may write it.
Outcome Apply(const std::string& real, const struct stat& st, const Journal& j) {
  SignalHold hold;
  const auto open = [&](int how) {
    return RetryOnInterrupt(
        [&] { return ::open(real.c_str(), how | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  };
  int fd = open(O_RDWR);
  const bool mayWrite = fd >= 0;
  if (!mayWrite) fd = open(O_RDONLY);
  if (fd < 0) return Outcome::NotFinished;
  struct stat now;
  FileState state = FileState::Unknown;
  if (::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
    state = StateOf(fd, j);
  Outcome outcome = Outcome::NotFinished;
  if (state == FileState::ChangedSince)
    outcome = Outcome::ChangedSince;
  else if (state == FileState::LeftBySave && mayWrite &&
           WriteAllAt(fd, j.Content.data(), j.Content.size(), 0) == 0 &&
           ::ftruncate(fd, static_cast<off_t>(j.Length)) == 0 && ::fsync(fd) == 0)
    outcome = Outcome::Finished;
  ::close(fd);
  return outcome;
}

using FileKey = std::pair<std::uint64_t, std::uint64_t>;

std::set<FileKey>& ToldNotFinished() {
  static std::set<FileKey> told;
  return told;
}

// A journal found stale that could not be removed is found again at every
// open: told once.
std::set<FileKey>& ToldChangedSince() {
  static std::set<FileKey> told;
  return told;
}

}  // namespace

std::string JournalNameBeside(const std::string& base) {
  return "." + base + ".festra-journal";
}

std::string JournalStateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/festra";
  const char* home = std::getenv("HOME");
  std::string dir = home != nullptr && home[0] == '/' ? home : "";
  if (dir.empty()) {
    const passwd* pw = ::getpwuid(::geteuid());
    if (pw != nullptr && pw->pw_dir != nullptr) dir = pw->pw_dir;
  }
  return dir + "/.local/state/festra";
}

SaveJournal::~SaveJournal() {
  if (fd_ >= 0) ::close(fd_);
}

int SaveJournal::Begin(const std::string& real, int fd, std::span<const std::uint8_t> bytes,
                       std::uint64_t length) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  Journal j;
  if (!IdentityOf(fd, "", j.File)) return errno;
  j.Length = length;
  j.Content.assign(bytes.begin(), bytes.end());
  j.OldLength = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t touched = OldTouched(bytes.size(), length, j.OldLength);
  if (touched + bytes.size() > JournalMax - HeaderSize - 8) return EFBIG;
  if (const int err = ReadAllAt(fd, j.Old, 0, static_cast<std::size_t>(touched))) return err;
  if (j.Old.size() != touched) return EIO;
  const std::vector<std::uint8_t> encoded = Encode(j);
  const std::string dir = DirectoryOf(real);
  int err = EACCES;
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
      !DirectoryKeepsEntries(dir)) {
    path_ = dir + "/" + JournalNameBeside(BaseOf(real));
    // As readable as the file: another user's festra has to complete it.
    err = MakeJournal(path_, encoded, st.st_mode & 0666, fd_);
    // A save under way in another festra holds its journal locked; one that
    // nobody holds and that the opening of the file left (another user's, a
    // user who may not write the file) does not stop this save.
    if (err == EEXIST && !HeldByASave(path_)) err = EACCES;
  }
  if (err != 0 && err != EEXIST) {
    path_ = StateJournalName(j.File.Device, j.File.Inode);
    err = MakeDirectories(DirectoryOf(path_));
    if (err == 0) err = MakeJournal(path_, encoded, 0600, fd_);
  }
  if (err != 0) {
    path_.clear();
    return err == EEXIST ? EBUSY : err;
  }
  SyncDirectory(DirectoryOf(path_));
  return 0;
}

void SaveJournal::Finish() {
  if (fd_ < 0) return;
  // Removed while still locked: nobody applies it once more.
  RemoveJournal(path_);
  ::close(fd_);
  fd_ = -1;
}

bool FinishInterruptedSave(const std::string& name, const std::string& shown,
                           std::vector<std::uint8_t>& view) {
  const std::string real = RealFileOf(FindFileName(name));
  struct stat st;
  Identity id;
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      !IdentityOf(AT_FDCWD, real.c_str(), id))
    return false;
  const auto key = std::pair{id.Device, id.Inode};
  for (const std::string& path : {DirectoryOf(real) + "/" + JournalNameBeside(BaseOf(real)),
                                  StateJournalName(id.Device, id.Inode)}) {
    struct stat jst;
    Journal j;
    bool whole = false;
    const int fd = OpenJournal(path, jst, j, whole);
    if (fd < 0) continue;
    const bool ours = whole && j.File == id;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // A save is writing it now: the file is as its journal says.
      if (ours) view = ViewOf(real, j);
      ::close(fd);
      if (ours) return true;
      continue;
    }
    if (!StillNamed(fd, path)) {
      ::close(fd);
      continue;
    }
    if (!ours) {
      // Cut short before the file was touched, or left by a file that was
      // replaced since; an empty one is one that could not be removed.
      if (jst.st_size > 0) RemoveJournal(path);
      ::close(fd);
      continue;
    }
    if (!OwnerMayWrite(jst, st)) {
      ::close(fd);
      continue;
    }
    const Outcome outcome = Apply(real, st, j);
    if (outcome == Outcome::Finished) {
      RemoveJournal(path);
      ::close(fd);
      TellSaveNotice({SaveNotice::Kind::Finished, shown, {}});
      return false;
    }
    if (outcome == Outcome::ChangedSince) {
      // Someone wrote the file after the save stopped: that change stays,
      // and the journal would only write over it.
      const bool gone = RemoveJournal(path);
      ::close(fd);
      if (gone || ToldChangedSince().insert(key).second)
        TellSaveNotice({SaveNotice::Kind::ChangedSince, shown, {}});
      return false;
    }
    ::close(fd);
    view = ViewOf(real, j);
    if (ToldNotFinished().insert(key).second)
      TellSaveNotice({SaveNotice::Kind::NotFinished, shown, {}});
    return true;
  }
  return false;
}

}  // namespace festra
