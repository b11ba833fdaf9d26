// The one writer of the data files against the real file system: links,
// owners, attributes, directories the user may not write, failures part way,
// sparse tails, changes by other programs and leftovers of interrupted saves.
#include "platform/file_rewrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/file_stamp.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::AsOtherUser;
using testing::HandToOtherUser;
using testing::OtherGid;
using testing::OtherUid;
using testing::ReadBytes;
using testing::WriteBytes;

Bytes B(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

struct stat Stat(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".festra-save-") != std::string::npos)
      out.push_back(e.path().filename().string());
  return out;
}

class RewriteTest : public ::testing::Test {
 protected:
  // Another user has to reach the files.
  void SetUp() override { ::chmod(dir_.c_str(), 0755); }
  fs::path P(const std::string& name) const { return dir_ / name; }
  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
};

TEST_F(RewriteTest, LinksStayLinksAndTheFileTheyNameHoldsTheData) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& real, const fs::path& name)> link;
  };
  const std::vector<Case> cases = {
      {"absolute link", [](auto& real, auto& name) { fs::create_symlink(real, name); }},
      {"relative link into another directory",
       [](auto&, auto& name) { fs::create_symlink("../bbs/FESTRA.INI", name); }},
      {"chain of a relative and an absolute link",
       [](auto& real, auto& name) {
         fs::create_symlink(real, name.parent_path() / "middle");
         fs::create_symlink("middle", name);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(P("bbs"));
    fs::remove_all(P("sysop"));
    fs::create_directories(P("bbs"));
    fs::create_directories(P("sysop"));
    const fs::path real = P("bbs/FESTRA.INI");
    const fs::path name = P("sysop/FESTRA.INI");
    WriteBytes(real, B("old-content-0123456789"));
    c.link(real, name);
    RewriteResult r = RewriteFile(name, B("NEW"), TailRule::Keep);
    ASSERT_EQ(r.Error, DosOk);
    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_EQ(ReadBytes(real), B("NEW-content-0123456789"));
    r = RewriteFile(name, B("cut"), TailRule::Cut);
    ASSERT_EQ(r.Error, DosOk);
    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_EQ(ReadBytes(real), B("cut"));
    EXPECT_EQ(Leftovers(P("bbs")), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(P("sysop")), std::vector<std::string>{});
  }
}

TEST_F(RewriteTest, EveryHardLinkSeesTheData) {
  WriteBytes(P("FESTRA.INI"), B("old old old"));
  fs::create_hard_link(P("FESTRA.INI"), P("copy.ini"));
  const RewriteResult r = RewriteFile(P("FESTRA.INI"), B("new"), TailRule::Cut);
  ASSERT_EQ(r.Error, DosOk);
  EXPECT_TRUE(r.InPlace);
  EXPECT_EQ(ReadBytes(P("copy.ini")), B("new"));
  EXPECT_EQ(Stat(P("FESTRA.INI")).st_nlink, 2u);
  EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{});
}

// As root, for a file of the BBS account with an ACL and an extended
// attribute: the atomic replace gives all of it back.
TEST_F(RewriteTest, OwnerGroupModeAclAndAttributesStay) {
  ASSERT_EQ(::geteuid(), 0u) << "this test saves another user's file as root";
  const fs::path f = P("FESTRA.DAT");
  WriteBytes(f, B("records of the bbs account"));
  HandToOtherUser(f);
  ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
  ASSERT_EQ(::setxattr(f.c_str(), "user.festra.note", "kept", 4, 0), 0);
  // An access ACL: owner rw, user 4244 rw, group r, mask rw, other none.
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  const std::uint32_t version = 2;
  const Entry entries[] = {{0x01, 6, 0xFFFFFFFF},
                           {0x02, 6, 4244},
                           {0x04, 4, 0xFFFFFFFF},
                           {0x10, 6, 0xFFFFFFFF},
                           {0x20, 0, 0xFFFFFFFF}};
  std::vector<char> acl(sizeof version + sizeof entries);
  std::memcpy(acl.data(), &version, sizeof version);
  std::memcpy(acl.data() + sizeof version, entries, sizeof entries);
  ASSERT_EQ(::setxattr(f.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
  const struct stat before = Stat(f);
  auto attribute = [&f](const char* name) {
    std::vector<char> value(256);
    const ssize_t n = ::getxattr(f.c_str(), name, value.data(), value.size());
    value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return value;
  };
  const auto aclBefore = attribute("system.posix_acl_access");

  const RewriteResult r = RewriteFile(f, B("records, changed by root"), TailRule::Cut);
  ASSERT_EQ(r.Error, DosOk);
  const struct stat after = Stat(f);
  EXPECT_FALSE(r.InPlace);  // all of it could be given back: replaced atomically
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, OtherUid());
  EXPECT_EQ(after.st_gid, OtherGid());
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(attribute("user.festra.note"), (std::vector<char>{'k', 'e', 'p', 't'}));
  EXPECT_EQ(attribute("system.posix_acl_access"), aclBefore);
  EXPECT_EQ(ReadBytes(f), B("records, changed by root"));
  // The owner can still read and write it.
  EXPECT_EQ(
      AsOtherUser([&] { return RewriteFile(f, B("by the owner"), TailRule::Cut).Error.Code; }), 0);
}

// A sysop who may write the files but not their directory.
TEST_F(RewriteTest, WritableFileInUnwritableDirectorySavesInPlace) {
  const fs::path data = P("data");
  fs::create_directory(data);
  ::chmod(data.c_str(), 0755);  // root's
  for (const char* name : {"FESTRA.SWP", "READONLY"}) {
    WriteBytes(data / name, B("old swap data"));
    HandToOtherUser(data / name);
  }
  ::chmod((data / "READONLY").c_str(), 0444);
  struct Case {
    const char* name;
    TailRule tail;
    IoError error;
  };
  const Case cases[] = {
      {"FESTRA.SWP", TailRule::Keep, DosOk},
      {"FESTRA.SWP", TailRule::Cut, DosOk},
      {"READONLY", TailRule::Keep, DosAccessDenied},  // truly not writable
      {"MISSING", TailRule::Cut, DosAccessDenied},    // cannot be created there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.tail == TailRule::Keep ? " keep" : " cut"));
    const int code = AsOtherUser([&] {
      const RewriteResult r = RewriteFile(data / c.name, B("new"), c.tail);
      return r.Error == c.error && (c.error != DosOk || r.InPlace) ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(ReadBytes(data / "FESTRA.SWP"), B("new"));
  EXPECT_EQ(ReadBytes(data / "READONLY"), B("old swap data"));
  EXPECT_FALSE(fs::exists(data / "MISSING"));
  EXPECT_EQ(Stat(data / "FESTRA.SWP").st_uid, OtherUid());
  EXPECT_EQ(Leftovers(data), std::vector<std::string>{});
}

// A write that fails part way (here at a file-size limit) into a file that
// has to be written in place: the old bytes go back.
TEST_F(RewriteTest, FailedInPlaceWritePutsTheOldBytesBack) {
  const Bytes old(100, 'o');
  WriteBytes(P("FESTRA.DAT"), old);
  fs::create_hard_link(P("FESTRA.DAT"), P("other"));
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {150, 150};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const RewriteResult r = RewriteFile(P("FESTRA.DAT"), Bytes(200, 'n'), TailRule::Cut);
    ::_exit(r.Error == DosDiskWriteError && r.InPlace ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadBytes(P("other")), old);
}

// 512 MB of FESTRA.INI, all hole but its record and four bytes at the end:
// a save keeps the hole a hole and reads none of it into memory, on either path.
TEST_F(RewriteTest, SparseTailIsKeptWithoutWritingOrReadingIt) {
  constexpr off_t Size = off_t{512} << 20;
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "in place (a second link)" : "replaced");
    const fs::path f = P("FESTRA.INI");
    fs::remove(f);
    fs::remove(P("link"));
    {
      const int fd = ::open(f.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      const Bytes head(300, 'o');
      ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), 300);
      ASSERT_EQ(::pwrite(fd, "TAIL", 4, Size - 4), 4);
      ::close(fd);
    }
    if (linked) fs::create_hard_link(f, P("link"));
    const pid_t pid = ::fork();
    if (pid == 0) {
      struct rusage before, after;
      ::getrusage(RUSAGE_SELF, &before);
      const RewriteResult r = RewriteFile(f, Bytes(300, 'n'), TailRule::Keep);
      ::getrusage(RUSAGE_SELF, &after);
      const long grownKb = after.ru_maxrss - before.ru_maxrss;
      ::_exit(r.Error == DosOk && r.InPlace == linked && grownKb < 64 * 1024 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const struct stat st = Stat(f);
    EXPECT_EQ(st.st_size, Size);
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
    const int fd = ::open(f.c_str(), O_RDONLY);
    char head[300], tail[4];
    ASSERT_EQ(::pread(fd, head, sizeof head, 0), 300);
    ASSERT_EQ(::pread(fd, tail, sizeof tail, Size - 4), 4);
    ::close(fd);
    EXPECT_EQ(std::string(head, 300), std::string(300, 'n'));
    EXPECT_EQ(std::string(tail, 4), "TAIL");
  }
}

TEST_F(RewriteTest, AFileChangedSinceItWasLoadedIsNotWritten) {
  const fs::path f = P("FESTRA.SWP");
  struct Case {
    const char* what;
    bool existed;
    std::function<void()> change;  // what another program does meanwhile
    bool changed;                  // festra must write nothing
  };
  const std::vector<Case> cases = {
      {"untouched", true, [] {}, false},
      {"same size, same time, other bytes", true,
       [&] {
         const struct stat st = Stat(f);
         WriteBytes(f, B("swapper's data"));
         const struct timespec times[2] = {st.st_atim, st.st_mtim};
         ::utimensat(AT_FDCWD, f.c_str(), times, 0);
       },
       true},
      {"grown", true, [&] { WriteBytes(f, B("loaded content, and more")); }, true},
      {"replaced by a rename", true,
       [&] {
         WriteBytes(P("other"), B("loaded content"));
         fs::rename(P("other"), f);
       },
       true},
      {"removed: written anew", true, [&] { fs::remove(f); }, false},
      {"made where none was", false, [&] { WriteBytes(f, B("someone's")); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(f);
    if (c.existed) WriteBytes(f, B("loaded content"));
    Bytes loaded;
    FileStamp stamp;
    (void)ReadFileStamped(f, loaded, 300, stamp);  // a missing file is one of the cases
    c.change();
    const Bytes before = ReadBytes(f);
    const RewriteResult r = RewriteFile(f, B("festra's edit"), TailRule::Cut, &stamp);
    EXPECT_EQ(r.Error, DosOk);
    EXPECT_EQ(r.Changed, c.changed);
    EXPECT_EQ(ReadBytes(f), c.changed ? before : B("festra's edit"));
    if (!c.changed) {
      // The stamp of the write itself lets the next save through.
      EXPECT_EQ(CheckFileStamp(f, r.Stamp), FileState::AsLoaded);
    }
  }
  EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{});
}

TEST_F(RewriteTest, OnlyOwnLeftoversThatNobodyWritesAreRemoved) {
  fs::create_directory(P("bbs"));
  WriteBytes(P("bbs/FESTRA.INI"), B("config"));
  fs::create_symlink("bbs/FESTRA.INI", P("FESTRA.INI"));
  const std::vector<std::string> kept = {
      ".FESTRA.INI.festra-save-Live01",  // a save under way holds it
      ".FESTRA.INI.AbC123",              // not of festra's naming
      "FESTRA.INI.festra-save-Ab12Cd",   // not hidden
      ".FESTRA.SWP.festra-save-Ab12Cd",  // another file's
      ".FESTRA.INI.festra-save-Ab12C",   // too short
  };
  for (const auto& name : kept) WriteBytes(P("bbs") / name, B("x"));
  WriteBytes(P("bbs/.FESTRA.INI.festra-save-Dead01"), B("half a save"));
  const int live = ::open((P("bbs") / kept[0]).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  ASSERT_EQ(RewriteFile(P("FESTRA.INI"), B("saved"), TailRule::Cut).Error, DosOk);
  ::close(live);
  EXPECT_FALSE(fs::exists(P("bbs/.FESTRA.INI.festra-save-Dead01")));
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(P("bbs") / name)) << name;
  EXPECT_TRUE(IsRewriteLeftover("Printer.Dft", ".Printer.Dft.festra-save-a1B2c3"));
  EXPECT_FALSE(IsRewriteLeftover("Printer.Dft", ".Printer.Dft.festra-save-a1B2c-"));
}

TEST_F(RewriteTest, SpecialFilesAndLinkLoopsAreRefused) {
  ASSERT_EQ(::mkfifo(P("FESTRA.SWP").c_str(), 0644), 0);
  fs::create_directory(P("FESTRA.DAT"));
  fs::create_symlink("loop2", P("loop1"));
  fs::create_symlink("loop1", P("loop2"));
  EXPECT_EQ(RewriteFile(P("FESTRA.SWP"), B("x"), TailRule::Cut).Error, DosAccessDenied);
  EXPECT_EQ(RewriteFile(P("FESTRA.DAT"), B("x"), TailRule::Cut).Error, DosAccessDenied);
  EXPECT_EQ(RewriteFile(P("loop1"), B("x"), TailRule::Cut).Error, DosPathNotFound);
  EXPECT_EQ(RewriteFile(P("none/FESTRA.INI"), B("x"), TailRule::Cut).Error, DosPathNotFound);
}

}  // namespace
}  // namespace festra
