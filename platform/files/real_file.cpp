#include "platform/files/real_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/os/posix_helpers.h"

namespace festra {

namespace {

// The kernel's protected_symlinks rule for the link `link` (whose status is
// `st`): in a sticky directory that everyone may write, only the user's own
// links and the directory owner's are followed.
bool MayFollow(const std::string& link, const struct stat& st) {
  const uid_t user = ::geteuid();
  if (st.st_uid == user) return true;
  struct stat dir;
  if (::stat(DirectoryOf(link).c_str(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  return !shared || st.st_uid == dir.st_uid;
}

}  // namespace

RealFile ResolveRealFile(const std::string& name) {
  RealFile real{name};
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(real.Path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return real;
    if (!MayFollow(real.Path, st)) {
      real.Refused = true;
      return real;
    }
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink(real.Path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return real;
    std::string next(target.data(), static_cast<std::size_t>(n));
    if (next[0] != '/') next = DirectoryOf(real.Path) + "/" + next;
    if (st.st_uid != ::geteuid()) real.ThroughOthersLink = true;
    real.Path = next;
  }
  return RealFile{name};
}

std::string RealFileOf(const std::string& name) {
  return ResolveRealFile(name).Path;
}

}  // namespace festra
