#include "config/config_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "config/run_state.h"
#include "platform/files/dos_file.h"
#include "platform/os/program_stop.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class ConfigFileTest : public testing::InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    ResetConfigState();
  }
  static Bytes FileBytes() {
    Bytes out;
    EXPECT_EQ(ReadFileBytes(ConfigFileName, out), DosOk);
    return out;
  }
  static void WriteFile(const Bytes& bytes) { testing::WriteBytes(ConfigFileName, bytes); }
};

void PutText(Bytes& b, std::size_t at, const std::string& text) {
  b[at] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

Bytes Encoded(const ConfigRecord& r) {
  const ConfigBytes b = EncodeConfigRecord(r);
  return Bytes(b.begin(), b.end());
}

TEST_F(ConfigFileTest, StartWithoutFileCreatesItWithTheDefaults) {
  LoadConfig();
  Bytes expected(300, 0);
  PutText(expected, 0, DefaultSysopName());
  PutText(expected, 31, DefaultBbsName());
  PutText(expected, 70, "C:\\WC30\\EVENT1\\SCREENS\\");
  PutText(expected, 185, "SCR");
  PutText(expected, 189, "BBS");
  PutText(expected, 193, "RIP");
  EXPECT_EQ(FileBytes(), expected);
  EXPECT_EQ(Encoded(Config), expected);
  EXPECT_FALSE(DefaultSysopName().empty());
  EXPECT_LE(DefaultSysopName().size(), 30u);
  EXPECT_FALSE(DefaultBbsName().empty());
  EXPECT_LE(DefaultBbsName().size(), 30u);
}

TEST_F(ConfigFileTest, ExistingFilesAreTakenAsTheyAreWithoutDefaults) {
  ConfigRecord full;
  full.SysopName = "Ann";
  full.BbsName = "Board";
  full.SourcePath = "D:\\S\\";
  full.ArchiveFile = "A.ZIP";
  full.AnsiFileType = "ANS";
  full.GraphicSupport = 1;
  full.BbsPackage = 3;
  const Bytes whole = Encoded(full);

  // Empty: every field empty or zero, and the file is not written.
  WriteFile({});
  LoadConfig();
  EXPECT_EQ(Config, ConfigRecord{});
  EXPECT_TRUE(FileBytes().empty());

  // Short: what is there is read, the rest is zero.
  WriteFile(Bytes(whole.begin(), whole.begin() + 172));
  LoadConfig();
  ConfigRecord front;
  front.SysopName = "Ann";
  front.BbsName = "Board";
  front.SourcePath = "D:\\S\\";
  EXPECT_EQ(Config, front);
  EXPECT_EQ(FileBytes().size(), 172u);

  WriteFile(whole);
  LoadConfig();
  EXPECT_EQ(Config, full);
}

TEST_F(ConfigFileTest, SaveRewritesTheRecordAndKeepsTailAndPermissions) {
  ConfigRecord r;
  r.SysopName = "Old";
  r.Reserved62.fill(1);
  r.Reserved121.fill(2);
  r.Reserved200.fill(3);
  Bytes file = Encoded(r);
  for (int i = 0; i < 100; ++i) file.push_back(static_cast<std::uint8_t>(i + 7));
  WriteFile(file);
  ::chmod(ConfigFileName, 0640);

  LoadConfig();
  Config.SysopName = "New";
  Config.BbsPackage = 5;
  EXPECT_EQ(SaveConfig().Error, DosOk);

  const Bytes saved = FileBytes();
  ASSERT_EQ(saved.size(), 400u);
  r.SysopName = "New";
  r.BbsPackage = 5;
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 300), Encoded(r));
  EXPECT_EQ(Bytes(saved.begin() + 300, saved.end()), Bytes(file.begin() + 300, file.end()));
  struct stat st;
  ASSERT_EQ(::stat(ConfigFileName, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(ConfigFileTest, SaveAfterTheFileWasDeletedBringsDefaultsBack) {
  LoadConfig();
  Config.SysopName.clear();
  Config.BbsName = "Mine";
  Config.SourcePath.clear();
  Config.AsciiFileType.clear();
  Config.ArchiveFile = "X.ZIP";
  fs::remove(ConfigFileName);
  EXPECT_EQ(SaveConfig().Error, DosOk);

  ConfigRecord expected;
  expected.SysopName = DefaultSysopName();
  expected.BbsName = "Mine";
  expected.SourcePath = "C:\\WC30\\EVENT1\\SCREENS\\";
  expected.ArchiveFile = "X.ZIP";
  expected.AnsiFileType = "SCR";
  expected.AsciiFileType = "BBS";
  expected.GraphicFileType = "RIP";
  EXPECT_EQ(Config, expected);
  EXPECT_EQ(FileBytes(), Encoded(expected));
}

// Runs `body` in a child process with a file-size limit of `limit` bytes and
// gives its exit status (a write past the limit fails as on a full disk).
int InChild(const std::function<int()>& body, rlim_t limit = RLIM_INFINITY) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ConfigFileTest, FailedSaveGivesItsErrorAndLeavesTheOldFileWhole) {
  LoadConfig();
  const Bytes before = FileBytes();
  const int status = InChild(
      [] {
        Config.SysopName = "Changed";
        return SaveConfig().Error == DosDiskWriteError && Config.SysopName == "Changed" ? 0 : 1;
      },
      100);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(Entries(), 1u);
}

// The stop a start-up or a re-creation ends with: its exit code, or 255 when
// the call came back or stopped with a wrong line, or without naming the file.
int StopCode(const std::function<void()>& call) {
  try {
    call();
  } catch (const ProgramStop& stop) {
    const bool named = stop.Detail.starts_with("festra: FESTRA.INI: ");
    return named && stop.Line == "Runtime error " + std::to_string(stop.ExitCode) ? stop.ExitCode
                                                                                  : 255;
  }
  return 255;
}

// Makes the current directory read-only for everyone; root, who may write
// there all the same, goes on as another user (only ever in a child process).
void ReadOnlyDirectory() {
  using fs::perms;
  fs::permissions(".", perms::owner_read | perms::owner_exec | perms::group_read |
                           perms::group_exec | perms::others_read | perms::others_exec);
  if (!testing::BecomeOtherUser()) ::_exit(254);
}

TEST_F(ConfigFileTest, FileThatCannotBeCreatedOrOpenedStopsTheProgram) {
  struct Case {
    const char* What;
    std::function<void()> Setup;
    std::function<void()> Call;
    rlim_t Limit;
    IoError Code;
  };
  const auto gone = [] {
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove("../gone");
  };
  const Case cases[] = {
      {"FESTRA.INI is a directory", [] { fs::create_directory(ConfigFileName); }, LoadConfig,
       RLIM_INFINITY, DosAccessDenied},
      {"the directory was removed", gone, LoadConfig, RLIM_INFINITY, DosFileNotFound},
      {"the disk is full", [] {}, LoadConfig, 100, DosDiskWriteError},
      {"re-created on a full disk", [] {}, SaveConfig, 100, DosDiskWriteError},
      {"read-only directory", ReadOnlyDirectory, LoadConfig, RLIM_INFINITY, DosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const int code = InChild(
        [&] {
          c.Setup();
          return StopCode(c.Call);
        },
        c.Limit);
    EXPECT_EQ(code, c.Code.Code);
    // Nothing half-written is left behind.
    EXPECT_TRUE(!fs::is_regular_file(ConfigFileName) || FileBytes().size() == 300);
    fs::permissions(".", fs::perms::owner_all);
    fs::remove_all(ConfigFileName);
  }
}

}  // namespace
}  // namespace festra
