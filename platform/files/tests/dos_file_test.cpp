#include "platform/files/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/files/posix/dos_file_posix.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;

class DosFileTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::vector<std::uint8_t> Bytes(const char* name) const {
    std::vector<std::uint8_t> out;
    EXPECT_EQ(ReadFileBytes(Path(name), out), DosOk);
    return out;
  }
  std::size_t Entries() const { return scratch_.Entries(); }
  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
};

TEST_F(DosFileTest, MissingFilesAndDirectoriesGiveDosCodes) {
  DosFile f;
  EXPECT_EQ(f.Open(Path("absent"), DosFile::Mode::Read), DosFileNotFound);
  EXPECT_EQ(f.Open(Path("absent/x"), DosFile::Mode::Read), DosPathNotFound);
  EXPECT_EQ(f.Open(Path("absent/x"), DosFile::Mode::Create), DosPathNotFound);
  EXPECT_EQ(FileAttributes(Path("absent")), DosFileNotFound);
  EXPECT_EQ(FileAttributes(Path("absent/x")), DosPathNotFound);
  const std::vector<std::uint8_t> one = {'1'};
  EXPECT_EQ(ReplaceFileContents(Path("absent/x"), one, false), DosPathNotFound);
  EXPECT_EQ(AppendFileBytes(Path("absent/x"), one), DosPathNotFound);
  std::ofstream(Path("plain")) << "x";
  EXPECT_EQ(f.Open(Path("plain/x"), DosFile::Mode::Read), DosPathNotFound);
  EXPECT_EQ(f.Open(dir_.string(), DosFile::Mode::Read), DosAccessDenied);
}

TEST_F(DosFileTest, ReplaceKeepsPermissionsAndOptionallyTheTail) {
  std::ofstream(Path("data"), std::ios::binary) << "0123456789";
  ::chmod(Path("data").c_str(), 0640);
  const std::vector<std::uint8_t> abc = {'a', 'b', 'c'};
  ASSERT_EQ(ReplaceFileContents(Path("data"), abc, true), DosOk);
  EXPECT_EQ(Bytes("data"),
            (std::vector<std::uint8_t>{'a', 'b', 'c', '3', '4', '5', '6', '7', '8', '9'}));
  ASSERT_EQ(ReplaceFileContents(Path("data"), abc, false), DosOk);
  EXPECT_EQ(Bytes("data"), abc);
  struct stat st;
  ASSERT_EQ(::stat(Path("data").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), 1u);  // no temporary file left
}

TEST_F(DosFileTest, FailedReplaceLeavesOldFileWhole) {
  std::ofstream(Path("data"), std::ios::binary) << "old content";
  // A file-size limit makes the write fail part-way, as a full disk would.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<std::uint8_t> fresh(64, 'n');
    ::_exit(ReplaceFileContents(Path("data"), fresh, false) == DosDiskWriteError ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string old = "old content";
  EXPECT_EQ(Bytes("data"), std::vector<std::uint8_t>(old.begin(), old.end()));
  EXPECT_EQ(Entries(), 1u);  // the temporary file is gone
}

// The user's own read-only file in the user's own directory: the directory
// would let it be replaced, the file's mode does not.
TEST_F(DosFileTest, ReadOnlyFileIsRefused) {
  std::ofstream(Path("data"), std::ios::binary) << "old";
  ::chmod(Path("data").c_str(), 0444);
  ::chmod(dir_.c_str(), 0700);
  testing::HandToOtherUser(dir_);
  testing::HandToOtherUser(Path("data"));
  const std::string data = Path("data");
  const int result = testing::AsOtherUser([&] {
    if (::access(data.c_str(), W_OK) == 0) return 2;  // not refused to this user at all
    const std::vector<std::uint8_t> fresh = {'n'};
    return ReplaceFileContents(data, fresh, false) == DosAccessDenied ? 0 : 1;
  });
  EXPECT_EQ(result, 0) << "1: not refused, 2: the file is writable, "
                       << testing::CannotBecomeOtherUser << ": no other user";
  EXPECT_EQ(Bytes("data"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(Entries(), 1u);  // no temporary file left
}

TEST_F(DosFileTest, AppendCreatesAndExtends) {
  const std::vector<std::uint8_t> ab = {'a', 'b'};
  ASSERT_EQ(AppendFileBytes(Path("log"), ab), DosOk);
  ASSERT_EQ(AppendFileBytes(Path("log"), ab), DosOk);
  EXPECT_EQ(Bytes("log"), (std::vector<std::uint8_t>{'a', 'b', 'a', 'b'}));
}

TEST(DosErrors, ErrnoMapping) {
  EXPECT_EQ(DosErrorFromErrno(ENOENT), DosFileNotFound);
  EXPECT_EQ(DosErrorFromErrno(ENOTDIR), DosPathNotFound);
  EXPECT_EQ(DosErrorFromErrno(EMFILE), DosTooManyOpenFiles);
  EXPECT_EQ(DosErrorFromErrno(EACCES), DosAccessDenied);
  EXPECT_EQ(DosErrorFromErrno(EROFS), DosWriteProtected);
  EXPECT_EQ(DosErrorFromErrno(ENOSPC, true), DosDiskWriteError);
  EXPECT_EQ(DosErrorFromErrno(EIO, false), DosDiskReadError);
}

// A FIFO or a device by a data file's name opens at once and is refused
// before anything reads or writes it: nothing waits for a writer that never
// comes, and a terminal does not become the controlling one.
TEST_F(DosFileTest, OnlyRegularFilesOpen) {
  ASSERT_EQ(::mkfifo(Path("FESTRA.INI").c_str(), 0644), 0);
  fs::create_directory(Path("FESTRA.DAT"));
  for (const char* name : {"FESTRA.INI", "FESTRA.DAT", "/dev/null", "/dev/tty"}) {
    SCOPED_TRACE(name);
    const std::string path = name[0] == '/' ? std::string(name) : Path(name);
    for (const auto mode : {DosFile::Mode::Read, DosFile::Mode::ReadWrite, DosFile::Mode::Create}) {
      DosFile f;
      const IoError err = f.Open(path, mode);
      // /dev/tty is missing without a controlling terminal.
      if (std::string(name) == "/dev/tty" && err == DosDriveNotReady) continue;
      EXPECT_EQ(err, DosAccessDenied);
      EXPECT_FALSE(f.IsOpen());
    }
  }
  const std::uint8_t one[] = {1};
  EXPECT_EQ(AppendFileBytes(Path("FESTRA.INI"), one), DosAccessDenied);
  std::vector<std::uint8_t> out;
  EXPECT_EQ(ReadFileBytes(Path("FESTRA.INI"), out), DosAccessDenied);
  // A regular file is left blocking as ever.
  std::ofstream(Path("plain")) << "x";
  const int fd = OpenRegularFile(Path("plain"), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  ::close(fd);
}

// Root listing a sticky directory that everyone may write reads nothing
// through another user's link there, even where the kernel would follow it.
TEST_F(DosFileTest, ReadsFollowOnlyLinksTheSharedDirectoryRuleAllows) {
  ASSERT_EQ(::geteuid(), 0u) << "this test reads as root through another user's link";
  std::ofstream(Path("secret")) << "not festra's";
  fs::create_directory(dir_ / "shared");
  ::chmod(Path("shared").c_str(), 01777);
  fs::create_symlink(Path("secret"), dir_ / "shared" / "FESTRA.DAT");
  testing::HandToOtherUser(dir_ / "shared" / "FESTRA.DAT");
  DosFile f;
  EXPECT_EQ(f.Open(Path("shared/FESTRA.DAT"), DosFile::Mode::Read), DosAccessDenied);
  std::vector<std::uint8_t> out;
  EXPECT_EQ(ReadFileBytes(Path("shared/FESTRA.DAT"), out), DosAccessDenied);
  // The user's own link, and another user's outside such a directory, lead on.
  fs::create_symlink(Path("secret"), dir_ / "shared" / "FESTRA.INI");
  EXPECT_EQ(f.Open(Path("shared/FESTRA.INI"), DosFile::Mode::Read), DosOk);
  f.Close();
  fs::create_symlink(Path("secret"), dir_ / "FESTRA.DAT");
  testing::HandToOtherUser(dir_ / "FESTRA.DAT");
  EXPECT_EQ(f.Open(Path("FESTRA.DAT"), DosFile::Mode::Read), DosOk);
}

}  // namespace
}  // namespace festra
