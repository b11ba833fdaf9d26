/*
 * Decides from owners and mode bits whether a journal may be applied to a file. The journal's
 * owner must be able to write the file, and the journal's mode must not admit writers whom the
 * file's own mode keeps out.
 */
#include "platform/files/journal_trust.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace festra {

namespace {

bool InGroup(uid_t uid, gid_t gid) {
  const passwd* pw = ::getpwuid(uid);
  if (pw == nullptr) return false;
  if (pw->pw_gid == gid) return true;
  // Copied because a later passwd lookup may overwrite the storage pw points to.
  const std::string name = pw->pw_name;
  const gid_t primary = pw->pw_gid;
  std::vector<gid_t> groups(32);
  int count = static_cast<int>(groups.size());
  while (::getgrouplist(name.c_str(), primary, groups.data(), &count) < 0) {
    // A short array makes getgrouplist fail and set count to the size needed: with 40 groups, the
    // second call has room. A count that did not grow ends the loop.
    if (count <= static_cast<int>(groups.size())) return false;
    groups.resize(static_cast<std::size_t>(count));
  }
  for (int i = 0; i < count; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

// Whether `uid` may write the file by its mode, as the kernel decides it.
bool MayWrite(uid_t uid, const struct stat& file) {
  if (uid == 0) return true;
  // Only the first matching class counts: an owner without S_IWUSR is refused even if others may
  // write.
  if (uid == file.st_uid) return (file.st_mode & S_IWUSR) != 0;
  if (InGroup(uid, file.st_gid)) return (file.st_mode & S_IWGRP) != 0;
  return (file.st_mode & S_IWOTH) != 0;
}

}  // namespace

bool JournalTrusted(const struct stat& journal, const struct stat& file) {
  if (!S_ISREG(journal.st_mode) || !MayWrite(journal.st_uid, file)) return false;
  // Others who may write the journal: everyone, or its group's members.
  if ((journal.st_mode & S_IWOTH) != 0 && (file.st_mode & S_IWOTH) == 0) return false;
  // A group-writable journal passes for a 0664 file of the same group, but not for a 0644 one.
  if ((journal.st_mode & S_IWGRP) != 0 && (file.st_mode & S_IWOTH) == 0 &&
      !(journal.st_gid == file.st_gid && (file.st_mode & S_IWGRP) != 0))
    return false;
  return true;
}

std::string UserName(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  return pw != nullptr && pw->pw_name != nullptr ? std::string(pw->pw_name) : std::to_string(uid);
}

}  // namespace festra
