#include "platform/files/journal_places.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <span>

#include "platform/files/file_stamp.h"
#include "platform/os/posix_helpers.h"

namespace festra {

namespace {

std::string Absolute(const char* dir) {
  return dir != nullptr && dir[0] == '/' ? std::string(dir) : std::string();
}

// Lowercase hex without the C library's printf: each open of a data file
// names its journals, and printf would be code the main screen touches for it.
std::string Hex(std::uint64_t v) {
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
  return std::string(buf, end);
}

struct OwnDirectory {
  std::string Path;
  mode_t Forbidden;  // the mode bits it may not have
};

std::vector<OwnDirectory> OwnDirectories() {
  std::vector<OwnDirectory> dirs;
  dirs.push_back({JournalStateDirectory(), 022});
  const std::string runtime = Absolute(std::getenv("XDG_RUNTIME_DIR"));
  if (!runtime.empty()) dirs.push_back({runtime + "/festra", 022});
  std::string tmp = Absolute(std::getenv("TMPDIR"));
  if (tmp.empty()) tmp = "/tmp";
  // As tmux makes its socket directory: one for the user alone.
  dirs.push_back({tmp + "/festra-" + std::to_string(::geteuid()), 077});
  return dirs;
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

// The directory is the user's alone: no link, owned by the user, writable by
// nobody else.
bool Private(const OwnDirectory& dir) {
  const int fd = ::open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                  (st.st_mode & dir.Forbidden) == 0 &&
                  ::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
  ::close(fd);
  return ok;
}

// The file's name for the journals of the user's own directories: the digest
// of its full path, which a remount keeps.
std::string OwnJournalName(const std::string& real) {
  char full[PATH_MAX];
  std::string path = ::realpath(real.c_str(), full) != nullptr ? std::string(full) : real;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(path.data()),
                                            path.size());
  return Hex(ContentDigest(bytes)) + ".journal";
}

}  // namespace

std::string JournalNameBeside(const std::string& base) {
  return "." + base + ".festra-journal";
}

std::string JournalStateDirectory() {
  const std::string state = Absolute(std::getenv("XDG_STATE_HOME"));
  if (!state.empty()) return state + "/festra";
  std::string home = Absolute(std::getenv("HOME"));
  if (home.empty()) {
    const passwd* pw = ::getpwuid(::geteuid());
    if (pw != nullptr) home = Absolute(pw->pw_dir);
  }
  // No home at all: the place is left to the ones after it.
  return home.empty() ? std::string() : home + "/.local/state/festra";
}

std::vector<JournalPlace> JournalPlaces(const std::string& real, bool make, std::uint64_t device,
                                        std::uint64_t inode) {
  std::vector<JournalPlace> places;
  const std::string dir = DirectoryOf(real);
  if (!make || (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
                !DirectoryKeepsEntries(dir)))
    places.push_back({dir + "/" + JournalNameBeside(BaseOf(real)), true, {}, 0});
  const std::string name = OwnJournalName(real);
  for (const OwnDirectory& own : OwnDirectories()) {
    if (own.Path.empty() || own.Path[0] != '/') continue;
    // A save makes the directory when it comes to it (ReadyPlace).
    if (make || Private(own))
      places.push_back({own.Path + "/" + name, false,
                        own.Path + "/" + Hex(device) + "-" + Hex(inode) + ".journal",
                        static_cast<unsigned>(own.Forbidden)});
  }
  return places;
}

bool ReadyPlace(const JournalPlace& place) {
  if (place.Beside) return true;
  const OwnDirectory own{DirectoryOf(place.Path), static_cast<mode_t>(place.Forbidden)};
  // The temporary folder's one is made alone, never its parents.
  if (own.Forbidden == 077)
    (void)::mkdir(own.Path.c_str(), 0700);
  else
    (void)MakeDirectories(own.Path);
  return Private(own);
}

}  // namespace festra
