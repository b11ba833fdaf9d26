/*
 * Switches the whole process to another directory, where relative paths then resolve; on failure
 * the old one stays current.
 */
#include "platform/files/working_directory.h"

#include <unistd.h>

#include <cerrno>

#include "platform/files/dos_file.h"
#include "platform/files/posix/dos_file_posix.h"

namespace festra {

IoError ChangeDirectory(const std::string& directory) {
  if (::chdir(directory.c_str()) == 0) return DosOk;
  const int err = errno;
  // A path that runs through a plain file, ENOTDIR, counts as not found too.
  if (err == ENOENT || err == ENOTDIR) return DosPathNotFound;
  return DosErrorFromErrno(err);
}

}  // namespace festra
