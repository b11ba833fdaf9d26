#include "platform/files/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/file_rewrite.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteBytes(file_, {'d', 'a', 't', 'a'}); }
  testing::ScratchDir scratch_;
  fs::path file_ = scratch_.Path() / "FESTRA.SWP";
};

// Another process holds the lock: the second one learns its process id, and
// gets the lock once the first has gone.
TEST_F(FileLockTest, TheSecondSessionIsToldWhichProcessHoldsIt) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    FileLock lock;
    int holder = 0;
    const bool held = lock.Acquire(file_, holder) && lock.Held();
    (void)!::write(ready[1], held ? "y" : "n", 1);
    char c;
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  FileLock lock;
  int holder = 0;
  EXPECT_FALSE(lock.Acquire(file_, holder));
  EXPECT_EQ(holder, child);
  EXPECT_FALSE(lock.Held());
  // Through a link and in another letter case it is the same file.
  fs::create_symlink(file_, scratch_.Path() / "link");
  EXPECT_FALSE(lock.Acquire((scratch_.Path() / "festra.swp").string(), holder));
  EXPECT_FALSE(lock.Acquire((scratch_.Path() / "link").string(), holder));
  (void)!::write(done[1], "x", 1);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(lock.Acquire(file_, holder));
  EXPECT_TRUE(lock.Held());
}

// An atomic save makes a new file under the name; the lock goes with it, so
// that a second session still finds the file locked.
TEST_F(FileLockTest, TheLockMovesWithTheFileThroughAnAtomicSave) {
  FileLock mine;
  int holder = 0;
  ASSERT_TRUE(mine.Acquire(file_, holder));
  struct stat before, after;
  ::stat(file_.c_str(), &before);
  const RewriteResult r =
      RewriteFile(file_, std::vector<std::uint8_t>{'n', 'e', 'w'}, TailRule::Cut);
  ASSERT_EQ(r.Error, DosOk);
  ::stat(file_.c_str(), &after);
  ASSERT_NE(before.st_ino, after.st_ino);
  FileLock other;  // another open file: OFD locks conflict within one process too
  EXPECT_FALSE(other.Acquire(file_, holder));
  EXPECT_EQ(holder, ::getpid());
  mine.Release();
  EXPECT_TRUE(other.Acquire(file_, holder));
}

TEST_F(FileLockTest, NothingToLockKeepsNobodyOut) {
  FileLock lock;
  int holder = 1;
  EXPECT_TRUE(lock.Acquire((scratch_.Path() / "absent").string(), holder));
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(holder, 0);
}

}  // namespace
}  // namespace festra
