#include "platform/files/save_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>
#include <tuple>

#include "platform/files/file_name_case.h"
#include "platform/files/file_stamp.h"
#include "platform/files/journal_places.h"
#include "platform/files/journal_trust.h"
#include "platform/files/real_file.h"
#include "platform/files/save_notice.h"
#include "platform/files/unnamed_file.h"
#include "platform/os/posix_helpers.h"
#include "platform/os/signal_hold.h"

namespace festra {

namespace {

// The layout: the magic, then little-endian 64-bit device, inode, the file's
// birth time (seconds, nanoseconds; 0 where the file system keeps none), the
// length the file is to have, the size of the content, the length the file
// had and the size of its old bytes kept; the content; those old bytes; the
// digest of all that before it. The file's identity is kept for whoever looks
// at a journal; what binds a journal to its file is its name and the old
// bytes, which tell a file the save left half written from one that someone
// wrote since.
constexpr std::array<char, 8> Magic = {'F', 'e', 's', 't', 'r', 'a', 'J', '3'};
constexpr std::size_t HeaderSize = 8 + 8 * 8;
constexpr std::uint64_t JournalMax =
    HeaderSize + SaveJournal::ContentMax + SaveJournal::LengthMax + 8;

void Put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t Get64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// A file's device, inode and birth time (seconds, nanoseconds; 0 where the
// file system keeps none): which file it is while it is not remounted.
using Identity = std::array<std::uint64_t, 4>;

Identity IdentityOf(int fd, const char* name) {
  struct statx sx {};
  Identity id{};
  const int flags = name[0] == '\0' ? AT_EMPTY_PATH : 0;
  if (::statx(fd, name, flags, STATX_INO | STATX_BTIME, &sx) == 0) {
    id[0] = ::makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id[1] = sx.stx_ino;
    if ((sx.stx_mask & STATX_BTIME) != 0) {
      id[2] = static_cast<std::uint64_t>(sx.stx_btime.tv_sec);
      id[3] = sx.stx_btime.tv_nsec;
    }
  }
  return id;
}

struct Journal {
  Identity File{};  // of the file when the save began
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

// Whether a save can have written these lengths: the content no longer than
// a data file, the lengths within what a journal describes, and the new
// length the content's own or that and the old length.
bool WithinBounds(std::uint64_t size, std::uint64_t length, std::uint64_t oldLength) {
  return size <= SaveJournal::ContentMax && length <= SaveJournal::LengthMax &&
         oldLength <= SaveJournal::LengthMax &&
         (length == size || length == std::max(size, oldLength));
}

std::vector<std::uint8_t> Encode(const Journal& j) {
  std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
  out.reserve(HeaderSize + j.Content.size() + j.Old.size() + 8);
  for (const std::uint64_t v : j.File) Put64(out, v);
  Put64(out, j.Length);
  Put64(out, j.Content.size());
  Put64(out, j.OldLength);
  Put64(out, j.Old.size());
  out.insert(out.end(), j.Content.begin(), j.Content.end());
  out.insert(out.end(), j.Old.begin(), j.Old.end());
  Put64(out, ContentDigest(out));
  return out;
}

// False when the bytes are not one whole journal. Every length is checked
// before it sizes anything.
bool Decode(const std::vector<std::uint8_t>& in, Journal& j) {
  if (in.size() < HeaderSize + 8 || !std::equal(Magic.begin(), Magic.end(), in.begin()))
    return false;
  const std::uint64_t length = Get64(in.data() + 40);
  const std::uint64_t size = Get64(in.data() + 48);
  const std::uint64_t oldLength = Get64(in.data() + 56);
  const std::uint64_t oldSize = Get64(in.data() + 64);
  if (!WithinBounds(size, length, oldLength) || oldSize != OldTouched(size, length, oldLength) ||
      in.size() != HeaderSize + size + oldSize + 8)
    return false;
  const std::span<const std::uint8_t> covered(in.data(), in.size() - 8);
  if (ContentDigest(covered) != Get64(in.data() + in.size() - 8)) return false;
  for (std::size_t i = 0; i < j.File.size(); ++i) j.File[i] = Get64(in.data() + 8 + 8 * i);
  j.Length = length;
  j.OldLength = oldLength;
  const auto content = in.begin() + static_cast<std::ptrdiff_t>(HeaderSize);
  j.Content.assign(content, content + static_cast<std::ptrdiff_t>(size));
  j.Old.assign(content + static_cast<std::ptrdiff_t>(size), in.end() - 8);
  return true;
}

// Removes a journal whose save is over, open as `fd`; in a directory of the
// user's own (`everyName`), its other names too (the one for the file's path
// and the one for its device and inode, whichever hard link named them). A
// journal that cannot be removed is emptied, so that nobody applies it again.
// False when it is still there.
bool RemoveJournal(int fd, const std::string& path, bool everyName = false) {
  struct stat held;
  if (everyName && ::fstat(fd, &held) == 0) {
    if (DIR* dir = ::opendir(DirectoryOf(path).c_str())) {
      const std::string own = BaseOf(path);
      while (const dirent* e = ::readdir(dir)) {
        struct stat named;
        if (e->d_name != own &&
            ::fstatat(::dirfd(dir), e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
          ::unlinkat(::dirfd(dir), e->d_name, 0);
      }
      ::closedir(dir);
    }
  }
  if (::unlink(path.c_str()) == 0) {
    SyncDirectory(DirectoryOf(path));
    return true;
  }
  const int out = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (out < 0) return false;
  ::fsync(out);
  ::close(out);
  return true;
}

enum class Found { Whole, Damaged, Empty };

// Opens a journal that is there (held open, not locked); -1 when none is.
// It is read as far as its bytes go, never further than a journal can be.
int OpenJournal(const std::string& path, struct stat& st, Journal& j, Found& found) {
  const int fd = RetryOnInterrupt([&] {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk;
  found = Found::Damaged;
  while (bytes.size() <= JournalMax) {
    if (ReadAllAt(fd, chunk, static_cast<std::int64_t>(bytes.size()), 64 * 1024) != 0) return fd;
    if (chunk.empty()) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  }
  if (bytes.empty())
    found = Found::Empty;
  else if (bytes.size() <= JournalMax && Decode(bytes, j))
    found = Found::Whole;
  return fd;
}

// A journal there now that a save under way holds, and that festra trusts.
bool HeldByASave(const std::string& path, const struct stat& file) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool held = ::fstat(fd, &st) == 0 && JournalTrusted(st, file) &&
                    ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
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

enum class SaveState {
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
SaveState StateOf(int fd, const Journal& j) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return SaveState::Unknown;
  const auto size = static_cast<std::uint64_t>(now.st_size);
  if (size < std::min(j.OldLength, j.Length) || size > std::max(j.OldLength, j.Length))
    return SaveState::ChangedSince;
  const auto oldAt = [&](std::uint64_t at, std::uint8_t b) {
    return at < j.Old.size() ? b == j.Old[at] : at >= j.OldLength && b == 0;
  };
  std::vector<std::uint8_t> bytes;
  const auto written = static_cast<std::size_t>(std::min<std::uint64_t>(size, j.Content.size()));
  if (ReadAllAt(fd, bytes, 0, written) != 0 || bytes.size() != written) return SaveState::Unknown;
  for (std::size_t at = 0; at < bytes.size(); ++at)
    if (bytes[at] != j.Content[at] && !oldAt(at, bytes[at])) return SaveState::ChangedSince;
  // What lies past the new length is the old file's, not yet cut off.
  if (size > j.Length) {
    const auto from = std::max<std::uint64_t>(j.Length, j.Content.size());
    if (ReadAllAt(fd, bytes, static_cast<std::int64_t>(from),
                  static_cast<std::size_t>(size - from)) != 0 ||
        bytes.size() != size - from)
      return SaveState::Unknown;
    for (std::size_t at = 0; at < bytes.size(); ++at)
      if (!oldAt(from + at, bytes[at])) return SaveState::ChangedSince;
  }
  return SaveState::LeftBySave;
}

// Gives the file its length; one it has already is left alone (fusefat, for
// one, fails a truncate to the length a file has).
bool SetLength(int fd, std::uint64_t length) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) == length) return true;
  return ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

enum class Outcome { Finished, ChangedSince, NotFinished };

// Writes the journal's content into the file, where the file is still as the
// save left it, the journal is trusted and this user may write the file.
Outcome Apply(const std::string& real, const Journal& j, bool trusted) {
  SignalHold hold;
  const auto open = [&](int how) {
    return RetryOnInterrupt(
        [&] { return ::open(real.c_str(), how | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  };
  int fd = trusted ? open(O_RDWR) : -1;
  const bool mayWrite = fd >= 0;
  if (!mayWrite) fd = open(O_RDONLY);
  if (fd < 0) return Outcome::NotFinished;
  const SaveState state = StateOf(fd, j);
  Outcome outcome = Outcome::NotFinished;
  if (state == SaveState::ChangedSince)
    outcome = Outcome::ChangedSince;
  else if (state == SaveState::LeftBySave && mayWrite &&
           WriteAllAt(fd, j.Content.data(), j.Content.size(), 0) == 0 && SetLength(fd, j.Length) &&
           ::fsync(fd) == 0)
    outcome = Outcome::Finished;
  ::close(fd);
  return outcome;
}

// What is told once per run of one journal (found again at every open where
// it cannot be removed).
bool FirstTime(const struct stat& journal, int what) {
  static std::set<std::tuple<std::uint64_t, std::uint64_t, std::int64_t, long, int>> told;
  return told
      .insert(
          {journal.st_dev, journal.st_ino, journal.st_ctim.tv_sec, journal.st_ctim.tv_nsec, what})
      .second;
}

}  // namespace

SaveJournal::~SaveJournal() {
  if (fd_ >= 0) ::close(fd_);
}

int SaveJournal::Begin(const std::string& real, int fd, std::span<const std::uint8_t> bytes,
                       std::uint64_t length) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  Journal j;
  j.Length = length;
  j.OldLength = static_cast<std::uint64_t>(st.st_size);
  if (!WithinBounds(bytes.size(), length, j.OldLength)) return EFBIG;
  j.Content.assign(bytes.begin(), bytes.end());
  const std::uint64_t touched = OldTouched(bytes.size(), length, j.OldLength);
  if (const int err = ReadAllAt(fd, j.Old, 0, static_cast<std::size_t>(touched))) return err;
  if (j.Old.size() != touched) return EIO;
  j.File = IdentityOf(fd, "");
  const std::vector<std::uint8_t> encoded = Encode(j);
  for (const JournalPlace& place : JournalPlaces(real, true, j.File[0], j.File[1])) {
    // Beside the file, as readable as the file and of its group (not the
    // directory's or this user's own), so that another user's festra can
    // complete it; writable by this user alone, anywhere.
    const mode_t mode = place.Beside ? 0600 | (st.st_mode & 0044) : 0600;
    if (!ReadyPlace(place)) continue;
    const int err =
        WriteNewFile(place.Path, encoded, mode, fd_, place.Beside ? long{st.st_gid} : -1);
    if (err == 0) {
      path_ = place.Path;
      // Found from every hard link of the file too; a name left there by a
      // journal of the same file is a stale one.
      if (!place.ByIdentity.empty()) {
        (void)::unlink(place.ByIdentity.c_str());
        if (::link(path_.c_str(), place.ByIdentity.c_str()) == 0) second_ = place.ByIdentity;
      }
      SyncDirectory(DirectoryOf(path_));
      return 0;
    }
    // A save under way in another festra holds its journal locked; one that
    // nobody holds (another user's, a stopped save that could not be
    // completed) does not stop this save, which takes the next place.
    if (err == EEXIST && HeldByASave(place.Path, st)) return EBUSY;
  }
  return ENOSPC;
}

void SaveJournal::Finish() {
  if (fd_ < 0) return;
  // Removed while still locked: nobody applies it once more.
  RemoveJournal(fd_, path_, !second_.empty());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
  second_.clear();
}

bool FinishInterruptedSave(const std::string& name, const std::string& shown,
                           std::vector<std::uint8_t>& view) {
  const std::string real = RealFileOf(FindFileName(name));
  struct stat st;
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const Identity id = IdentityOf(AT_FDCWD, real.c_str());
  struct Name {
    std::string Path;
    bool Beside;
    bool ByIdentity;  // found by the file's device and inode
  };
  std::vector<Name> names;
  for (const JournalPlace& place : JournalPlaces(real, false, id[0], id[1])) {
    names.push_back({place.Path, place.Beside, false});
    if (!place.ByIdentity.empty()) names.push_back({place.ByIdentity, false, true});
  }
  for (const Name& name : names) {
    const std::string& path = name.Path;
    struct stat jst;
    Journal j;
    Found found = Found::Empty;
    const int fd = OpenJournal(path, jst, j, found);
    if (fd < 0) continue;
    // By the device and inode alone, only a whole journal of this very file
    // counts: after a remount they may be another file's.
    if (name.ByIdentity && (found != Found::Whole || j.File != id)) {
      ::close(fd);
      continue;
    }
    const bool trusted = JournalTrusted(jst, st);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // A save is writing it now (or the file system cannot tell that it is
      // not): the file is as its journal says.
      const bool ours = found == Found::Whole && trusted;
      if (ours) view = ViewOf(real, j);
      ::close(fd);
      if (ours) return true;
      // One festra does not trust, held by whoever made it: never applied,
      // never silent.
      if (found == Found::Whole && FirstTime(jst, 2))
        TellSaveNotice({SaveNotice::Kind::Untrusted, shown, {}, UserName(jst.st_uid)});
      continue;
    }
    if (!StillNamed(fd, path)) {
      ::close(fd);
      continue;
    }
    if (found == Found::Empty) {
      // Nothing of a save: one that could not be removed, or one that a stop
      // left between its name and its first byte (where the file system has
      // no unnamed files). It goes where it can, without a word, so that it
      // keeps no journal from this place.
      if (::unlink(path.c_str()) == 0) SyncDirectory(DirectoryOf(path));
      ::close(fd);
      continue;
    }
    if (found == Found::Damaged) {
      // Cut short, or with lengths no save writes: nothing of it is used.
      const bool gone = RemoveJournal(fd, path, !name.Beside);
      ::close(fd);
      if (gone || FirstTime(jst, 0))
        TellSaveNotice({SaveNotice::Kind::JournalDamaged, shown, {}, {}});
      continue;
    }
    const Outcome outcome = Apply(real, j, trusted);
    if (outcome == Outcome::Finished) {
      RemoveJournal(fd, path, !name.Beside);
      ::close(fd);
      TellSaveNotice({SaveNotice::Kind::Finished, shown, {}, {}});
      return false;
    }
    if (outcome == Outcome::ChangedSince) {
      // Someone wrote the file after the save stopped: that change stays,
      // and the journal would only write over it. One festra does not trust
      // is no save of the file as it is now, and goes without a word.
      const bool gone = RemoveJournal(fd, path, !name.Beside);
      ::close(fd);
      if (!trusted) continue;
      if (gone || FirstTime(jst, 1))
        TellSaveNotice({SaveNotice::Kind::ChangedSince, shown, {}, {}});
      return false;
    }
    ::close(fd);
    if (!trusted) {
      // Never applied, never shown as the file: the file is read as it is.
      if (FirstTime(jst, 2))
        TellSaveNotice({SaveNotice::Kind::Untrusted, shown, {}, UserName(jst.st_uid)});
      continue;
    }
    view = ViewOf(real, j);
    if (FirstTime(jst, 3)) TellSaveNotice({SaveNotice::Kind::NotFinished, shown, {}, {}});
    return true;
  }
  return false;
}

}  // namespace festra
