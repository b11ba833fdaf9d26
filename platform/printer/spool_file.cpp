#include "platform/printer/spool_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files/file_name_case.h"
#include "platform/files/posix/dos_file_posix.h"
#include "platform/os/exit_files.h"
#include "platform/os/posix_helpers.h"

namespace festra {

namespace {

// The print engine shows the path in its progress box and keeps 80 characters.
constexpr std::size_t PrivatePathMax = 80;

// Holds every signal back while a file is made and its name kept (or
// forgotten and removed), so that no handler sees one without the other.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

std::string TempDir() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

int OpenPrivate(std::string& path, int& exitSlot) {
  std::string dir = TempDir();
  const std::string leaf = "/festra-print-XXXXXX";
  if (dir.size() + leaf.size() > PrivatePathMax) dir = "/tmp";
  std::string pattern = dir + leaf;
  SignalsHeld held;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) {
    path = pattern;
    exitSlot = KeepExitFile(path.c_str());
  }
  return fd;
}

// Looks at the entry itself (O_PATH), opening nothing through it.
bool LookAtEntry(const std::string& path, struct stat& seen) {
  const int probe = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (probe < 0) return false;
  const bool looked = ::fstat(probe, &seen) == 0;
  ::close(probe);
  return looked;
}

int OpenExisting(const std::string& path, SpoolOpen& result) {
  struct stat seen;
  if (!LookAtEntry(path, seen)) return -1;
  if (S_ISDIR(seen.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  if (!S_ISREG(seen.st_mode)) {
    result.Refused = true;
    return -1;
  }
  // Something else may have taken its place meanwhile: that is refused too.
  const int fd = OpenRegularFile(path, O_RDWR | O_NOFOLLOW);
  if (fd < 0) {
    const int err = errno;
    struct stat now;
    if (err == EACCES && LookAtEntry(path, now) && !S_ISREG(now.st_mode)) result.Refused = true;
    errno = err;
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
    ::close(fd);
    result.Refused = true;
    return -1;
  }
  if (::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    result.Error = DosErrorFromErrno(err, true);
    return -1;
  }
  return fd;
}

}  // namespace

SpoolOpen OpenSpoolFile(const std::string& name, DosFile& file) {
  SpoolOpen result;
  result.Path = FindFileName(name);
  // A new file is made only where there is none: a link there fails the
  // exclusive create, and whatever exists is looked at before it is opened.
  // Read and write: the job is read back through this descriptor, never by
  // its name again.
  int fd = -1;
  int err = 0;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = RetryOnInterrupt([&] {
      return ::open(result.Path.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    });
    if (fd >= 0) break;
    err = errno;
    if (err != EEXIST) break;
    fd = OpenExisting(result.Path, result);
    if (fd >= 0 || result.Refused || result.Error != DosOk) break;
    err = errno;
    if (err != ENOENT) break;  // removed meanwhile: made anew
  }
  if (result.Refused || result.Error != DosOk) return result;
  if (fd >= 0) {
    DosFileDescriptor::Adopt(file, fd);
    return result;
  }
  if (err == ELOOP || err == ENXIO || err == ENODEV || err == EWOULDBLOCK) {
    result.Refused = true;
    return result;
  }
  if (err == EACCES || err == EPERM || err == EROFS) {
    std::string path;
    fd = OpenPrivate(path, result.ExitSlot);
    if (fd >= 0) {
      result.Path = path;
      result.Private = true;
      DosFileDescriptor::Adopt(file, fd);
      return result;
    }
  }
  result.Error = DosErrorForName(err, result.Path, true);
  return result;
}

void RemovePrivateSpool(SpoolOpen& spool) {
  if (!spool.Private) return;
  SignalsHeld held;
  ForgetExitFile(spool.ExitSlot);
  spool.ExitSlot = -1;
  ::unlink(spool.Path.c_str());
  spool.Private = false;
}

int OpenCommandSpool() {
  const int fd = ::memfd_create("festra-print-job", MFD_CLOEXEC);
  if (fd >= 0) return fd;
  // Without memory files: a file in $TMPDIR that has no name from the start,
  // or loses it at once.
  const std::string dir = TempDir();
  const int anonymous = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (anonymous >= 0) return anonymous;
  std::string pattern = dir + "/festra-print-XXXXXX";
  SignalsHeld held;
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(pattern.c_str());
  return named;
}

}  // namespace festra
