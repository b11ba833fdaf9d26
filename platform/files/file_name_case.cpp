/*
 * Tries the exact spelling first and scans the directory only on a miss; the directory part itself
 * is used as spelled.
 */
#include "platform/files/file_name_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/os/posix_helpers.h"

namespace festra {

namespace {

// Equal but for the case of the ASCII letters; other bytes must match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string FindFileName(const std::string& name) {
  struct stat st;
  // lstat does not follow links, so a dangling link of this spelling still counts as found.
  if (::lstat(name.c_str(), &st) == 0) return name;
  const auto slash = name.find_last_of('/');
  const std::string dir = DirectoryOf(name);
  const std::string base = BaseOf(name);
  if (base.empty()) return name;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return name;
  std::string found;
  while (const dirent* entry = ::readdir(d)) {
    if (!SameIgnoringCase(entry->d_name, base)) continue;
    // readdir promises no order, so the smallest name is kept: of README and Readme, README wins.
    if (found.empty() || found.compare(entry->d_name) > 0) found = entry->d_name;
  }
  ::closedir(d);
  if (found.empty()) return name;
  // The caller's prefix is kept: "data/a.dat" matching A.DAT gives "data/A.DAT", and a bare name
  // stays bare.
  return slash == std::string::npos ? found : name.substr(0, slash + 1) + found;
}

}  // namespace festra
