#include "platform/printer/spool_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/os/exit_files.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

class SpoolFileTest : public testing::InScratchDir {};

TEST_F(SpoolFileTest, APlainFileIsEmptiedAndWritten) {
  WriteBytes("PRINT.TMP", std::vector<std::uint8_t>(500, 'x'));  // an upper-case spool file
  DosFile file;
  const SpoolOpen open = OpenSpoolFile("Print.Tmp", file);
  ASSERT_EQ(open.Error, DosOk);
  ASSERT_FALSE(open.Refused);
  EXPECT_EQ(open.Path, "PRINT.TMP");
  EXPECT_FALSE(open.Private);
  ASSERT_EQ(file.Write("ab\r\n", 4), DosOk);
  file.Close();
  EXPECT_EQ(ReadBytes("PRINT.TMP"), (std::vector<std::uint8_t>{'a', 'b', '\r', '\n'}));
  EXPECT_FALSE(fs::exists("Print.Tmp") && !fs::equivalent("Print.Tmp", "PRINT.TMP"));
}

// A link planted as Print.Tmp is not followed; a FIFO does not hang the job.
TEST_F(SpoolFileTest, LinksAndFifosAreRefusedAndLeftAlone) {
  const std::vector<std::uint8_t> secret = {'s', 'e', 'c', 'r', 'e', 't'};
  WriteBytes("target", secret);
  struct Case {
    const char* what;
    void (*plant)();
  };
  const Case cases[] = {
      {"link to a file", [] { fs::create_symlink("target", "Print.Tmp"); }},
      {"dangling link", [] { fs::create_symlink("nowhere", "Print.Tmp"); }},
      {"FIFO", [] { ::mkfifo("Print.Tmp", 0644); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("Print.Tmp");
    c.plant();
    DosFile file;
    const SpoolOpen open = OpenSpoolFile("Print.Tmp", file);
    EXPECT_TRUE(open.Refused);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes("target"), secret);
    EXPECT_FALSE(fs::exists("nowhere"));
  }
  fs::remove("Print.Tmp");
  fs::create_directory("Print.Tmp");  // cannot be made: an error, as any other
  DosFile file;
  const SpoolOpen open = OpenSpoolFile("Print.Tmp", file);
  EXPECT_FALSE(open.Refused);
  EXPECT_EQ(open.Error, DosAccessDenied);
}

// Whatever is found under the name is looked at before anything opens it: a
// FIFO opened for reading and writing would release a writer waiting for a
// reader (and a device's driver would be asked to open it).
TEST_F(SpoolFileTest, NothingUnderTheNameIsOpenedBeforeItIsLookedAt) {
  ASSERT_EQ(::mkfifo("Print.Tmp", 0644), 0);
  std::atomic<bool> opened{false};
  std::thread reader([&] {
    const int fd = ::open("Print.Tmp", O_RDONLY | O_CLOEXEC);  // waits for a writer
    opened = true;
    if (fd >= 0) ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  DosFile file;
  EXPECT_TRUE(OpenSpoolFile("Print.Tmp", file).Refused);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(opened);
  const int writer = ::open("Print.Tmp", O_WRONLY | O_CLOEXEC);  // lets the reader go
  reader.join();
  ::close(writer);
}

// A data directory the user may not write: the job goes to a private file.
TEST_F(SpoolFileTest, AnUnwritableDirectorySpoolsToAPrivateTemporaryFile) {
  ::chmod(".", 0755);  // another user has to reach it
  fs::create_directory("data");
  ::chmod("data", 0755);
  fs::create_directory("tmp");
  ::chmod("tmp", 01777);
  const std::string tmp = fs::absolute("tmp");
  const int code = testing::AsOtherUser([&] {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    if (::chdir("data") != 0) return 98;
    DosFile file;
    const SpoolOpen open = OpenSpoolFile("Print.Tmp", file);
    if (open.Error || open.Refused || !open.Private) return 1;
    if (open.Path.rfind(tmp + "/festra-print-", 0) != 0) return 2;
    if (file.Write("x", 1)) return 3;
    struct stat st;
    if (::stat(open.Path.c_str(), &st) != 0 || (st.st_mode & 077) != 0) return 4;
    // What a signal that ends the program does: the file goes.
    RemoveExitFiles();
    if (::access(open.Path.c_str(), F_OK) == 0) return 5;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(fs::exists("data/Print.Tmp"));
}

}  // namespace
}  // namespace festra
