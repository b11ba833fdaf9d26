// Tests of what the system refuses to an ordinary user (a read-only file, a
// directory it may not write) run their body as one: root may write anything,
// so under root the body runs in a child process that has given up root for
// an id no account uses. Under another user it runs, in a child just the
// same, as that user.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>

#include "tests/support/scratch_dir.h"

namespace festra::testing {

// The user and group the body runs as: unused ids under root, else the
// test's own.
uid_t OtherUid();
gid_t OtherGid();

// Makes `path` (a file or a directory) that user's, as it would be if the
// user had made it; nothing to do when the test is not root.
void HandToOtherUser(const std::filesystem::path& path);

// Makes the calling process that user for good; false when it cannot. Only
// ever in a child process of the test.
bool BecomeOtherUser();

// Runs `body` in a child process as that user and gives what it returned (0
// to 125), 128 + N when signal N ended it, or CannotBecomeOtherUser. Use no
// gtest assertion inside: the child's failures are not the test's. The child
// ends with _exit, running no destructor of the test's objects.
inline constexpr int CannotBecomeOtherUser = 126;
int AsOtherUser(const std::function<int()>& body);

// A copy of a program of the build that the other user can run wherever the
// build tree is (a clone in root's home, say, which nobody else may enter):
// in a private temporary directory of the test that anyone may pass through,
// executable by all. Removed when the object goes.
class ReachableProgram {
 public:
  explicit ReachableProgram(const std::filesystem::path& program);
  const std::filesystem::path& Path() const { return path_; }

 private:
  ScratchDir dir_;
  std::filesystem::path path_;
};

}  // namespace festra::testing
