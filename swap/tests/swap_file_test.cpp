#include "swap/swap_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/os/program_stop.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class SwapFileTest : public testing::InScratchDir {};

Bytes FileBytes(const char* name = SwapFileName) {
  Bytes out;
  EXPECT_EQ(ReadFileBytes(name, out), DosOk);
  return out;
}

void WriteBytes(const Bytes& bytes, const char* name = SwapFileName) {
  testing::WriteBytes(name, bytes);
}

// Runs `body` in a child whose files may not grow past `limit` bytes; gives
// the child's exit code (the run-time error of a stop, 0 when none came).
int ExitCodeWithFileLimit(rlim_t limit, const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    int code = 0;
    try {
      body();
    } catch (const ProgramStop& stop) {
      code = stop.ExitCode;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SwapFileTest, MissingFileIsCreatedAsZeros) {
  auto db = std::make_unique<SwapDatabase>();
  db->Target(3).TargetName = "STALE";
  LoadSwapFile(*db);
  EXPECT_EQ(*db, SwapDatabase{});
  EXPECT_EQ(FileBytes(), Bytes(SwapDatabaseSize, 0));
}

TEST_F(SwapFileTest, ShortFileLoadsItsTargetsAndSaveWritesAll) {
  Bytes one(TargetFileRecordSize, 0);
  one[0] = 3;
  one[1] = 'B';
  one[2] = 'B';
  one[3] = 'S';
  one[61] = 1;
  one[63] = 4;
  WriteBytes(one);
  auto db = std::make_unique<SwapDatabase>();
  LoadSwapFile(*db);
  EXPECT_EQ(db->Target(1).TargetName, "BBS");
  EXPECT_EQ(db->Target(1).OnOffSwitch, 1);
  EXPECT_EQ(db->Target(1).LastCopied, 4);
  for (int n = 2; n <= TargetFileCount; ++n) EXPECT_EQ(db->Target(n), TargetFileRecord{}) << n;

  SaveSwapFile(*db);
  Bytes expected = one;
  expected.resize(SwapDatabaseSize, 0);
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(SwapFileTest, SaveKeepsLongerTailAndPermissions) {
  Bytes old(SwapDatabaseSize + 100, 0);
  for (std::size_t i = SwapDatabaseSize; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(i);
  WriteBytes(old);
  ::chmod(SwapFileName, 0640);
  auto db = std::make_unique<SwapDatabase>();
  LoadSwapFile(*db);
  db->Target(20).Reserved[179] = 0x77;
  SaveSwapFile(*db);

  Bytes expected = old;
  expected[SwapDatabaseSize - 1] = 0x77;
  EXPECT_EQ(FileBytes(), expected);
  struct stat st;
  ASSERT_EQ(::stat(SwapFileName, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SwapFileTest, FailedSaveStopsAndLeavesOldFileWhole) {
  Bytes old(SwapDatabaseSize, 0x11);
  WriteBytes(old);
  auto db = std::make_unique<SwapDatabase>();
  db->Target(1).TargetName = "NEW";
  EXPECT_EQ(ExitCodeWithFileLimit(4096, [&] { SaveSwapFile(*db); }), DosDiskWriteError.Code);
  EXPECT_EQ(FileBytes(), old);
  EXPECT_EQ(Entries(), 1u);  // no temporary file left behind
}

TEST_F(SwapFileTest, FailedCreationStopsWithoutATornFile) {
  EXPECT_EQ(ExitCodeWithFileLimit(4096,
                                  [] {
                                    auto db = std::make_unique<SwapDatabase>();
                                    LoadSwapFile(*db);
                                  }),
            DosDiskWriteError.Code);
  EXPECT_EQ(Entries(), 0u);
}

TEST_F(SwapFileTest, DirectoryInPlaceOfTheFileStops) {
  fs::create_directory(SwapFileName);
  auto db = std::make_unique<SwapDatabase>();
  for (const auto& run : {std::function<void()>([&] { LoadSwapFile(*db); }),
                          std::function<void()>([&] { SaveSwapFile(*db); })}) {
    try {
      run();
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.ExitCode, DosAccessDenied.Code);
      EXPECT_EQ(stop.Line, "Runtime error 5");
    }
  }
}

TEST(CompactSwapScreensTest, NamesCloseUpInTheirOrder) {
  using Slots = std::vector<std::pair<int, std::string>>;  // slot number, name
  const struct {
    const char* what;
    Slots before;
    std::vector<std::string> after;
  } cases[] = {
      {"gaps", {{1, "A"}, {4, "B"}}, {"A", "B"}},
      {"all empty", {}, {}},
      {"no gaps", {{1, "A"}, {2, "B"}, {3, "C"}}, {"A", "B", "C"}},
      {"last slot only", {{100, "Z"}}, {"Z"}},
      {"both ends", {{1, "A"}, {50, "M"}, {100, "Z"}}, {"A", "M", "Z"}},
  };
  for (const auto& c : cases) {
    auto db = std::make_unique<SwapDatabase>();
    for (const auto& [slot, name] : c.before) db->Target(7).SwapScreens[slot - 1] = name;
    db->Target(8).SwapScreens[5] = "OTHER";
    CompactSwapScreens(*db, 7);
    for (std::size_t i = 0; i < SwapScreenCount; ++i) {
      EXPECT_EQ(db->Target(7).SwapScreens[i], i < c.after.size() ? c.after[i] : "")
          << c.what << ", slot " << i + 1;
    }
    EXPECT_EQ(db->Target(8).SwapScreens[5], "OTHER") << c.what;
  }
}

}  // namespace
}  // namespace festra
