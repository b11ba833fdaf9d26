#include "tests/support/other_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace festra::testing {

namespace {

bool Root() {
  return ::geteuid() == 0;
}

// The first id from 4242 on that names neither a user nor a group.
id_t UnusedId() {
  static const id_t id = [] {
    id_t candidate = 4242;
    while (::getpwuid(candidate) != nullptr || ::getgrgid(candidate) != nullptr) ++candidate;
    return candidate;
  }();
  return id;
}

}  // namespace

uid_t OtherUid() {
  return Root() ? static_cast<uid_t>(UnusedId()) : ::geteuid();
}

gid_t OtherGid() {
  return Root() ? static_cast<gid_t>(UnusedId()) : ::getegid();
}

void HandToOtherUser(const std::filesystem::path& path) {
  if (Root() && ::lchown(path.c_str(), OtherUid(), OtherGid()) != 0)
    ADD_FAILURE() << "cannot hand " << path << " to user " << OtherUid();
}

bool BecomeOtherUser() {
  if (!Root()) return true;
  const uid_t uid = OtherUid();
  const gid_t gid = OtherGid();
  // The user has no home: its festra keeps its save journals in a state
  // directory of its own.
  const std::string state = "/tmp/festra-test-state-" + std::to_string(uid);
  ::mkdir(state.c_str(), 0700);
  if (::chown(state.c_str(), uid, gid) != 0 || ::setenv("XDG_STATE_HOME", state.c_str(), 1) != 0)
    return false;
  if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) return false;
  // Root's rights are gone for good: they cannot even be taken back.
  return ::setuid(0) != 0 && ::geteuid() == uid;
}

int AsOtherUser(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return CannotBecomeOtherUser;
  if (child == 0) {
    if (!BecomeOtherUser()) ::_exit(CannotBecomeOtherUser);
    ::_exit(body());
  }
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(child, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got != child) return CannotBecomeOtherUser;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ReachableProgram::ReachableProgram(const std::filesystem::path& program)
    : path_(dir_.Path() / program.filename()) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::copy_file(program, path_, ec);
  if (ec) ADD_FAILURE() << "cannot copy " << program << ": " << ec.message();
  fs::permissions(dir_.Path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace festra::testing
