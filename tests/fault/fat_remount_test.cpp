// A save in place on FAT, where BBS data often lives and where every save goes
// in place (the file system has no modes to give a replacement), stopped part
// way; the file system is unmounted and mounted again, which gives its files
// other inode numbers; the next open finds the journal and completes the save.
// The FAT image is mounted with fusefat, which needs no kernel support beyond
// FUSE; where FUSE cannot mount, the test is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_rewrite.h"
#include "platform/files/save_journal.h"
#include "tests/fault/fault_support.h"

namespace festra::fault {
namespace {

namespace fs = std::filesystem;

int RunTool(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class FatImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
    if (RunTool({"mkfs.fat", "-C", image_, "4096"}) != 0)
      GTEST_SKIP() << "no mkfs.fat (dosfstools)";
    fs::create_directory(mount_);
    if (!Mount()) GTEST_SKIP() << "fusefat cannot mount here";
  }
  void TearDown() override {
    if (mounted_) Unmount();
  }
  // fusefat in the foreground, as a child of the test: after the unmount the
  // test waits for it to end, since it writes the image back only then.
  bool Mount() {
    daemon_ = ::fork();
    if (daemon_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execlp("fusefat", "fusefat", "-f", "-o", "rw+", image_.c_str(), mount_.c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 500 && !Mounted(); ++i) {
      int status = 0;
      if (::waitpid(daemon_, &status, WNOHANG) == daemon_) return false;
      ::usleep(10 * 1000);
    }
    mounted_ = Mounted();
    if (!mounted_) {
      ::kill(daemon_, SIGTERM);
      int status = 0;
      ::waitpid(daemon_, &status, 0);
    }
    return mounted_;
  }
  void Unmount() {
    RunTool({"fusermount", "-u", mount_});
    int status = 0;
    ::waitpid(daemon_, &status, 0);
    mounted_ = false;
  }
  bool Mounted() const {
    struct stat in, above;
    return ::stat(mount_.c_str(), &in) == 0 && ::stat(scratch_.Path().c_str(), &above) == 0 &&
           in.st_dev != above.st_dev;
  }
  ScratchDir scratch_;
  std::string image_ = scratch_.Path() / "bbs.img";
  fs::path mount_ = scratch_.Path() / "bbs";
  bool mounted_ = false;
  pid_t daemon_ = -1;
};

TEST_F(FatImage, ASaveStoppedBeforeARemountIsCompletedAfterIt) {
  const fs::path f = mount_ / "FESTRA.DAT";
  const Bytes old = ReadBytes(std::string(std::getenv("FESTRA_SAMPLES")) + "/FESTRA.DAT");
  Bytes fresh = old;
  for (std::size_t i = 0; i < fresh.size(); i += 7) fresh[i] ^= 0x5a;
  // Other files first, as in a data directory: FESTRA.DAT is not the first
  // file this mount numbers, and is the first the next mount does.
  WriteBytes(mount_ / "FESTRA.INI", Bytes(10, 'i'));
  WriteBytes(f, old);
  struct stat before;
  ASSERT_EQ(::stat(f.c_str(), &before), 0);
  // The save, in place as FAT has it, stopped with half the new content
  // written: the process is gone, its journal stays.
  const pid_t saver = ::fork();
  if (saver == 0) {
    const int fd = ::open(f.c_str(), O_RDWR);
    SaveJournal journal;
    if (fd < 0 || journal.Begin(f, fd, fresh, fresh.size()) != 0) ::_exit(1);
    (void)!::pwrite(fd, fresh.data(), fresh.size() / 2, 0);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(saver, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_NE(ReadBytes(f), old);
  ASSERT_NE(ReadBytes(f), fresh);
  Unmount();
  ASSERT_TRUE(Mount());
  struct stat after;
  ASSERT_EQ(::stat(f.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "the remount kept the inode number";
  Bytes opened;
  ASSERT_EQ(ReadFileBytes(f, opened), DosOk);
  EXPECT_EQ(opened, fresh);
  EXPECT_EQ(ReadBytes(f), fresh);
  EXPECT_FALSE(fs::exists(mount_ / ".FESTRA.DAT.festra-journal"));
  // And a whole save on FAT goes in place, as it must.
  const RewriteResult r = RewriteFile(f, old, TailRule::Cut);
  EXPECT_EQ(r.Error, DosOk);
  EXPECT_FALSE(r.Changed);
  EXPECT_TRUE(r.InPlace);
  EXPECT_EQ(ReadBytes(f), old);
}

}  // namespace
}  // namespace festra::fault
