#include "platform/os/program_stop.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace festra {

namespace {

// The file under `path` as festra opens names: in any letter case, the exact
// spelling first, else the first in byte order.
bool StatAnyCase(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) == 0) return true;
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0 && (best.empty() || best > e->d_name))
      best = e->d_name;
  }
  ::closedir(d);
  return !best.empty() && ::stat((dir + "/" + best).c_str(), &st) == 0;
}

std::string RuntimeErrorLine(IoError error) {
  return "Runtime error " + std::to_string(error.Code);
}

}  // namespace

void RuntimeErrorStop(IoError error) {
  throw ProgramStop{error.Code, RuntimeErrorLine(error), {}};
}

void RuntimeErrorStop(IoError error, std::string_view file) {
  throw ProgramStop{error.Code, RuntimeErrorLine(error),
                    "festra: " + std::string(file) + ": " + StopReason(error, file)};
}

std::string StopReason(IoError error, std::string_view file) {
  // The file layer turns each system error into the DOS number the program
  // reports; these are the system's words for each of them.
  switch (error.Code) {
    case DosFileNotFound.Code:
      return "No such file or directory";
    case DosPathNotFound.Code:
      return "No such directory, or a path too long or looping";
    case DosTooManyOpenFiles.Code:
      return "Too many open files";
    case DosAccessDenied.Code: {
      // A directory, FIFO or device under the name is refused as one.
      struct stat st;
      if (StatAnyCase(std::string(file), st) && !S_ISREG(st.st_mode)) return "Not a regular file";
      return "Permission denied";
    }
    case DosInvalidHandle.Code:
      return "Bad file descriptor";
    case DosInvalidAccessCode.Code:
      return "Invalid argument";
    case DosDiskReadError.Code:
      return "Read error, or the file is shorter than its record";
    case DosDiskWriteError.Code:
      return "Write error (is the disk full?)";
    case DosFileNotOpen.Code:
      return "File not open";
    case DosWriteProtected.Code:
      return "Read-only file system";
    case DosDriveNotReady.Code:
      return "No such device or address";
    case DosSeekError.Code:
      return "Illegal seek";
    default:
      return "DOS error " + std::to_string(error.Code);
  }
}

void StopProgram(int exitCode, std::string line) {
  throw ProgramStop{exitCode, std::move(line), {}};
}

}  // namespace festra
