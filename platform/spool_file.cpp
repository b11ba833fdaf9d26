#include "platform/spool_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_name_case.h"

namespace festra {

namespace {

// The print engine shows the path in its progress box and keeps 80 characters.
constexpr std::size_t PrivatePathMax = 80;

int OpenPrivate(std::string& path) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string dir = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  const std::string leaf = "/festra-print-XXXXXX";
  if (dir.size() + leaf.size() > PrivatePathMax) dir = "/tmp";
  std::string pattern = dir + leaf;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) path = pattern;
  return fd;
}

}  // namespace

SpoolOpen OpenSpoolFile(const std::string& name, DosFile& file) {
  SpoolOpen result;
  result.Path = FindFileName(name);
  // O_NOFOLLOW: a link is not followed; O_NONBLOCK: a FIFO without a reader
  // does not hold the program up. Read and write: the job is read back through
  // this descriptor, never by its name again.
  int fd;
  do {
    fd = ::open(result.Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP || err == ENXIO || err == ENODEV || err == EWOULDBLOCK) {
      result.Refused = true;
      return result;
    }
    if (err == EACCES || err == EPERM || err == EROFS) {
      std::string path;
      fd = OpenPrivate(path);
      if (fd >= 0) {
        result.Path = path;
        result.Private = true;
        file.Adopt(fd);
        return result;
      }
    }
    result.Error = DosErrorForName(err, result.Path, true);
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.Refused = true;
    return result;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    result.Error = DosErrorFromErrno(err, true);
    return result;
  }
  file.Adopt(fd);
  return result;
}

void RemovePrivateSpool(const SpoolOpen& spool) {
  if (spool.Private) ::unlink(spool.Path.c_str());
}

}  // namespace festra
