#include "platform/files/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/files/file_name_case.h"

namespace festra {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The parts between the separators, with "." dropped and ".." taking back the
// part before it. A ".." with no part before it stays when `above` allows
// (a relative path may go above its directory), else it is dropped (a drive
// has nothing above its root).
std::vector<std::string> PathParts(std::string_view path, bool above) {
  std::vector<std::string> parts;
  std::string part;
  auto take = [&]() {
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (above) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (const char c : path) {
    if (c == '\\' || c == '/') {
      take();
    } else {
      part += c;
    }
  }
  take();
  return parts;
}

DosPathResult NotFound(std::string problem) {
  return {{}, DosPathNotFound, std::move(problem)};
}

}  // namespace

std::string DriveVariable(char drive) {
  return std::string("FESTRA_DRIVE_") + UpperLetter(drive);
}

DosPathResult FindDosDirectory(std::string_view dosPath, const std::string& dataDirectory) {
  std::string base;
  // DOS reads a name up to its first NUL: what follows is not part of it.
  std::string_view rest = dosPath.substr(0, dosPath.find('\0'));
  if (rest.size() >= 2 && (rest[0] == '\\' || rest[0] == '/') &&
      (rest[1] == '\\' || rest[1] == '/')) {
    // \\SERVER\SHARE: a network path, which the DOS emulator reaches only
    // through a drive letter.
    return NotFound(
        "a network (UNC) path is not mapped: give it with a drive letter and set that drive's "
        "FESTRA_DRIVE_ variable");
  }
  const bool hasDrive = rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == ':';
  const bool fromRoot = hasDrive || (!rest.empty() && (rest[0] == '\\' || rest[0] == '/'));
  if (fromRoot) {
    // "C:SCREENS" has no current directory of its own here: it starts at the
    // drive's root as "C:\SCREENS" does.
    const char drive = hasDrive ? UpperLetter(rest[0]) : 'C';
    if (hasDrive) rest.remove_prefix(2);
    const std::string variable = DriveVariable(drive);
    const char* mapped = std::getenv(variable.c_str());
    if (mapped == nullptr || *mapped == '\0') {
      return NotFound(std::string("drive ") + drive + ": is not mapped: set " + variable);
    }
    base = mapped;
    if (!IsDirectory(base)) {
      return NotFound(std::string("drive ") + drive + ": is " + base + ", which is no directory");
    }
  } else {
    base = dataDirectory.empty() ? std::string(".") : dataDirectory;
  }
  std::string path = base;
  for (const std::string& part : PathParts(rest, !fromRoot)) {
    if (path.empty() || path.back() != '/') path += '/';
    path = FindFileName(path + part);
    if (!IsDirectory(path)) return NotFound("no directory " + path);
  }
  return {path, DosOk, {}};
}

std::string DosFileIn(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  return FindFileName(path + std::string(name.substr(0, name.find('\0'))));
}

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* d = ::opendir(directory.c_str());
  if (d == nullptr) return names;
  while (const dirent* entry = ::readdir(d)) {
    struct stat st;
    // A link counts as what it leads to, as an open of the name would.
    if (::fstatat(::dirfd(d), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(d);
  return names;
}

}  // namespace festra
