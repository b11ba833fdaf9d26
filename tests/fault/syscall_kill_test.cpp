// A signal at each system call of a save, injected by strace: the real save
// functions (the kill test's driver) rewrite FESTRA.DAT on both paths, the
// atomic replace (one link) and the write in place (a second hard link), and
// are stopped at the first, second, ... call of the save. After SIGKILL the
// next festra that opens the file finds it old or new, never torn; SIGTERM is
// held until the save is complete, so it leaves no journal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "tests/fault/fault_support.h"

namespace festra::fault {
namespace {

namespace fs = std::filesystem;

struct Call {
  std::string Name;
  int Ordinal = 0;   // this is the n-th call of that name in the run
  std::string Line;  // as strace wrote it
};

// Runs `args` and waits; the raw wait status. Standard error goes to the file
// `errors` where one is named.
int RunCommand(const std::vector<std::string>& args, const std::string& errors = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors.empty() ? null : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
           STDERR_FILENO);
    // LeakSanitizer cannot work under a tracer, and says so in the exit code.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The system calls of the save alone: those between the driver's "R" and its
// first ".", each with its ordinal among the calls of its name.
std::vector<Call> SaveCalls(const std::string& trace) {
  std::ifstream in(trace);
  std::map<std::string, int> seen;
  std::vector<Call> calls;
  bool saving = false;
  const std::regex call(R"(^([a-z0-9_]+)\()");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    const std::string name = m[1];
    const int ordinal = ++seen[name];
    if (line.rfind("write(1, \"R\"", 0) == 0) {
      saving = true;
      continue;
    }
    if (line.rfind("write(1, \".\"", 0) == 0) break;
    if (saving) calls.push_back({name, ordinal, line});
  }
  return calls;
}

struct Subject {
  const char* what;
  const char* kind;
  bool inPlace;
};

void PrintTo(const Subject& s, std::ostream* out) {
  *out << s.what;
}

class SyscallKill : public ::testing::TestWithParam<Subject> {
 protected:
  void SetUp() override {
    oldContent_ = ReadBytes(std::string(std::getenv("FESTRA_SAMPLES")) + "/FESTRA.DAT");
    second_ = oldContent_;
    for (std::size_t i = 3; i < second_.size(); i += 11) second_[i] ^= 0x24;
    newContent_ = second_;
    if (std::string(GetParam().kind) == "holiday-delete")
      newContent_.erase(newContent_.begin(), newContent_.begin() + 64);
    WriteBytes(scratch_.Path() / "first", oldContent_);
    WriteBytes(scratch_.Path() / "second", second_);
    fs::create_directory(dir_);
  }
  // FESTRA.DAT back as it was, with its second link for the in-place path.
  void LayOut() {
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    WriteBytes(dir_ / "FESTRA.DAT", oldContent_);
    if (GetParam().inPlace) fs::create_hard_link(dir_ / "FESTRA.DAT", dir_ / "HOLIDAYS.LNK");
  }
  std::vector<std::string> Driver() const {
    return {FESTRA_SAVE_DRIVER,         GetParam().kind, dir_, scratch_.Path() / "first",
            scratch_.Path() / "second", "once"};
  }
  std::vector<Call> Trace() {
    LayOut();
    const std::string log = scratch_.Path() / "trace";
    std::vector<std::string> args = {"strace", "-qq", "-o", log};
    for (const auto& a : Driver()) args.push_back(a);
    EXPECT_EQ(RunCommand(args), 0);
    EXPECT_EQ(ReadBytes(dir_ / "FESTRA.DAT"), newContent_);
    return SaveCalls(log);
  }
  // Stops the save at `c` with `signal` (KILL or TERM); the wait status.
  int StopAt(const Call& c, const char* signal) {
    LayOut();
    std::vector<std::string> args = {
        "strace", "-qq",
        "-o",     "/dev/null",
        "-e",     "trace=" + c.Name,
        "-e",     "inject=" + c.Name + ":signal=" + signal + ":when=" + std::to_string(c.Ordinal)};
    for (const auto& a : Driver()) args.push_back(a);
    return RunCommand(args);
  }
  std::vector<std::string> Journals() const {
    std::vector<std::string> out;
    for (const auto& name : TemporaryFiles(dir_))
      if (name.find("journal") != std::string::npos) out.push_back(name);
    return out;
  }
  ScratchDir scratch_;
  fs::path dir_ = scratch_.Path() / "data";
  Bytes oldContent_, second_, newContent_;
};

TEST_P(SyscallKill, KilledAtAnyCallTheFileOpensOldOrNew) {
  const std::vector<Call> calls = Trace();
  ASSERT_GT(calls.size(), 10u);
  int killed = 0, torn = 0, finished = 0;
  for (const Call& c : calls) {
    SCOPED_TRACE(c.Line);
    const int status = StopAt(c, "KILL");
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL))
      ++killed;
    const Bytes onDisk = ReadBytes(dir_ / "FESTRA.DAT");
    // The next festra opens it.
    Bytes opened;
    ASSERT_EQ(ReadFileBytes(dir_ / "FESTRA.DAT", opened), DosOk);
    if (opened != oldContent_ && opened != newContent_) {
      ++torn;
      ADD_FAILURE() << "torn: " << opened.size() << " bytes";
    }
    if (onDisk != opened) ++finished;
    EXPECT_EQ(ReadBytes(dir_ / "FESTRA.DAT"), opened);
    EXPECT_EQ(Journals(), std::vector<std::string>{});
  }
  std::cout << "[ FIGURES  ] " << GetParam().what << ": " << calls.size() << " calls, " << killed
            << " killed there, " << torn << " torn, " << finished
            << " completed by the next open\n";
  EXPECT_EQ(killed, static_cast<int>(calls.size()));
  if (GetParam().inPlace) {
    EXPECT_GT(finished, 0);
  }
}

TEST_P(SyscallKill, TerminatedAtAnyCallTheSaveIsCompleteFirst) {
  const std::vector<Call> calls = Trace();
  for (const Call& c : calls) {
    SCOPED_TRACE(c.Line);
    StopAt(c, "TERM");
    const Bytes onDisk = ReadBytes(dir_ / "FESTRA.DAT");
    EXPECT_TRUE(onDisk == oldContent_ || onDisk == newContent_) << onDisk.size() << " bytes";
    EXPECT_EQ(Journals(), std::vector<std::string>{});
  }
}

// A flush that fails during a save in place (EIO injected at each fsync in
// turn) fails the save and puts the old bytes back: the file is old, on disk
// and when opened, and no journal is left to complete the failed save later.
// Where the put-back's own flushes fail as well (EIO from that fsync on), the
// journal stays and the failure says that the next open finishes the save,
// which it does.
class FlushFault : public SyscallKill {};

TEST_P(FlushFault, AFailedFlushPutsTheOldBytesBackOrSaysTheNextOpenFinishes) {
  const std::vector<Call> calls = Trace();
  int putBack = 0, toldNext = 0;
  for (const Call& c : calls) {
    if (c.Name != "fsync") continue;
    for (const std::string& when : {std::to_string(c.Ordinal), std::to_string(c.Ordinal) + "+"}) {
      SCOPED_TRACE(c.Line + " when=" + when);
      LayOut();
      std::vector<std::string> args = {
          "strace", "-qq",         "-o", "/dev/null",
          "-e",     "trace=fsync", "-e", "inject=fsync:error=EIO:when=" + when};
      for (const auto& a : Driver()) args.push_back(a);
      const std::string errors = scratch_.Path() / "errors";
      const int status = RunCommand(args, errors);
      const Bytes said = ReadBytes(errors);
      const bool next = std::string(said.begin(), said.end()).find("the next open finishes it") !=
                        std::string::npos;
      const Bytes onDisk = ReadBytes(dir_ / "FESTRA.DAT");
      Bytes opened;
      ASSERT_EQ(ReadFileBytes(dir_ / "FESTRA.DAT", opened), DosOk);
      EXPECT_EQ(Journals(), std::vector<std::string>{});
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        EXPECT_EQ(opened, newContent_);
      } else if (next) {
        ++toldNext;
        EXPECT_EQ(opened, newContent_);
      } else {
        ++putBack;
        EXPECT_EQ(onDisk, oldContent_);
        EXPECT_EQ(opened, oldContent_);
      }
    }
  }
  EXPECT_GT(putBack, 0);
  EXPECT_GT(toldNext, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, SyscallKill,
                         ::testing::Values(Subject{"atomic save", "holidays", false},
                                           Subject{"atomic delete", "holiday-delete", false},
                                           Subject{"in-place save", "holidays", true},
                                           Subject{"in-place delete", "holiday-delete", true}),
                         [](const auto& info) {
                           return std::string(info.param.inPlace ? "InPlace" : "Atomic") +
                                  (std::string(info.param.kind) == "holidays" ? "Save" : "Delete");
                         });

// Only a save in place has old bytes to put back.
INSTANTIATE_TEST_SUITE_P(InPlace, FlushFault,
                         ::testing::Values(Subject{"in-place save", "holidays", true},
                                           Subject{"in-place delete", "holiday-delete", true}),
                         [](const auto& info) {
                           return std::string(info.param.kind) == "holidays" ? "Save" : "Delete";
                         });

// The replacement is flushed before it takes the name: a crash of the
// machine right after the rename finds the new content, not an empty file.
TEST(SaveOrder, TheNewFileIsFlushedBeforeTheRename) {
  ScratchDir scratch;
  const fs::path dir = scratch.Path() / "data";
  fs::create_directory(dir);
  const Bytes content = ReadBytes(std::string(std::getenv("FESTRA_SAMPLES")) + "/FESTRA.DAT");
  WriteBytes(dir / "FESTRA.DAT", content);
  WriteBytes(scratch.Path() / "first", content);
  WriteBytes(scratch.Path() / "second", content);
  const std::string log = scratch.Path() / "trace";
  ASSERT_EQ(RunCommand({"strace", "-qq", "-o", log, "-e", "trace=openat,fsync,linkat,rename",
                        FESTRA_SAVE_DRIVER, "holidays", dir, scratch.Path() / "first",
                        scratch.Path() / "second", "once"}),
            0);
  std::ifstream in(log);
  std::string fd;
  int flushed = -1, named = -1, renamed = -1;
  int n = 0;
  const std::regex tmpfile(R"(O_TMPFILE.*= (\d+)$)");
  for (std::string line; std::getline(in, line); ++n) {
    std::smatch m;
    if (fd.empty() && std::regex_search(line, m, tmpfile)) fd = m[1];
    if (!fd.empty() && flushed < 0 && line.rfind("fsync(" + fd + ")", 0) == 0) flushed = n;
    if (named < 0 && line.rfind("linkat(", 0) == 0) named = n;
    if (line.rfind("rename(", 0) == 0 && line.find("FESTRA.DAT\"") != std::string::npos)
      renamed = n;
  }
  ASSERT_FALSE(fd.empty()) << "no O_TMPFILE";
  ASSERT_GE(flushed, 0);
  ASSERT_GE(renamed, 0);
  EXPECT_LT(flushed, named);
  EXPECT_LT(named, renamed);
}

// The list of extended attributes grows between the call that sizes it and
// the one that reads it (ERANGE, injected once): it is asked for again and the
// replacement has them. Where it can never be read (ERANGE from then on), the
// file is written in place, which keeps them; it is never replaced without.
TEST(SaveAttributes, AListThatCannotBeReadAtOnceIsNeverDropped) {
  ScratchDir scratch;
  const fs::path dir = scratch.Path() / "data";
  fs::create_directory(dir);
  const Bytes content = ReadBytes(std::string(std::getenv("FESTRA_SAMPLES")) + "/FESTRA.DAT");
  Bytes changed = content;
  changed[10] ^= 1;
  WriteBytes(scratch.Path() / "first", content);
  WriteBytes(scratch.Path() / "second", changed);
  for (const std::string when : {"2", "2+"}) {
    SCOPED_TRACE("ERANGE at flistxattr when=" + when);
    const fs::path f = dir / "FESTRA.DAT";
    fs::remove(f);
    WriteBytes(f, content);
    ASSERT_EQ(::setxattr(f.c_str(), "user.festra.note", "kept", 4, 0), 0);
    struct stat before;
    ASSERT_EQ(::stat(f.c_str(), &before), 0);
    ASSERT_EQ(
        RunCommand({"strace", "-qq", "-o", "/dev/null", "-e", "trace=flistxattr", "-e",
                    "inject=flistxattr:error=ERANGE:when=" + when, FESTRA_SAVE_DRIVER, "holidays",
                    dir, scratch.Path() / "first", scratch.Path() / "second", "once"}),
        0);
    EXPECT_EQ(ReadBytes(f), changed);
    char value[8] = {};
    EXPECT_EQ(::getxattr(f.c_str(), "user.festra.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
    struct stat after;
    ASSERT_EQ(::stat(f.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, when == "2+");
  }
}

}  // namespace
}  // namespace festra::fault
