// The one writer of the data files against the real file system: links,
// owners, attributes, directories the user may not write, failures part way,
// sparse tails, changes by other programs and leftovers of interrupted saves.
#include "platform/files/file_rewrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_stamp.h"
#include "platform/files/journal_places.h"
#include "platform/files/save_journal.h"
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
    if (e.path().filename().string().find(".festra-save-") != std::string::npos ||
        e.path().filename().string().find(".festra-journal") != std::string::npos)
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
// Another program that keeps the file open and writes to it after the save
// (as one that updates its own file does) would write into the replaced file:
// while one holds it open for writing, by this user or another, the save goes
// in place and that program's later write lands in the file. A reader does not
// keep the save from replacing the file.
TEST_F(RewriteTest, AFileAnotherProgramHoldsOpenForWritingIsSavedInPlace) {
  struct Case {
    const char* what;
    int holds;  // -1: nobody holds it
    bool asOtherUser;
    bool inPlace;
  };
  const Case cases[] = {
      {"nobody holds it", -1, false, false},
      {"a reader", O_RDONLY, false, false},
      {"a writer", O_RDWR, false, true},
      {"a writer of the file's owner, another user", O_WRONLY, true, true},
  };
  const fs::path f = P("FESTRA.SWP");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(f, Bytes(64, 'o'));
    ::chmod(f.c_str(), 0666);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t holder = -1;
    if (c.holds >= 0) {
      holder = ::fork();
      if (holder == 0) {
        if (c.asOtherUser && !testing::BecomeOtherUser()) ::_exit(1);
        const int fd = ::open(f.c_str(), c.holds);
        char b = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &b, 1);
        (void)!::read(go[0], &b, 1);
        // Its own update, after the save.
        if (c.holds != O_RDONLY) (void)!::pwrite(fd, "W", 1, 63);
        ::_exit(0);
      }
      char b = 0;
      ASSERT_EQ(::read(ready[0], &b, 1), 1);
      ASSERT_EQ(b, 'y');
    }
    const RewriteResult r = RewriteFile(f, Bytes(64, 'n'), TailRule::Keep);
    EXPECT_EQ(r.Error, DosOk);
    EXPECT_EQ(r.InPlace, c.inPlace);
    if (holder > 0) {
      (void)!::write(go[1], "g", 1);
      int status = 0;
      ::waitpid(holder, &status, 0);
    }
    Bytes expected(64, 'n');
    if (c.holds == O_RDWR || c.holds == O_WRONLY) expected[63] = 'W';
    EXPECT_EQ(ReadBytes(f), expected);
    for (const int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  }
}

// A FESTRA.DAT that is a bind mount of a file elsewhere (a container's data
// directory, for one) cannot be renamed over: the save goes into the file
// itself, through its journal, and the file the mount shows gets the content.
TEST_F(RewriteTest, ABindMountedFileIsSavedInPlace) {
  const fs::path source = P("shared.dat");
  const fs::path f = P("FESTRA.DAT");
  WriteBytes(source, Bytes(300, 'o'));
  WriteBytes(f, Bytes(1, 'x'));
  if (::mount(source.c_str(), f.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  for (const TailRule tail : {TailRule::Keep, TailRule::Cut}) {
    const RewriteResult r = RewriteFile(f, Bytes(200, 'n'), tail);
    EXPECT_EQ(r.Error, DosOk);
    EXPECT_TRUE(r.InPlace);
  }
  EXPECT_EQ(ReadBytes(f), Bytes(200, 'n'));
  EXPECT_EQ(Leftovers(dir_), std::vector<std::string>{});
  ASSERT_EQ(::umount2(f.c_str(), MNT_DETACH), 0);
  EXPECT_EQ(ReadBytes(source), Bytes(200, 'n'));
}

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

// FESTRA.INI of 1 MB whose bytes behind the record are all hole: the size
// stays, on both paths, and nothing is written into the hole.
TEST_F(RewriteTest, ATailThatIsAllHoleKeepsTheSize) {
  constexpr off_t Size = off_t{1} << 20;
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "in place" : "replaced");
    const fs::path f = P("FESTRA.INI");
    fs::remove(f);
    fs::remove(P("link"));
    WriteBytes(f, Bytes(300, 'o'));
    fs::resize_file(f, Size);
    if (linked) fs::create_hard_link(f, P("link"));
    const RewriteResult r = RewriteFile(f, Bytes(300, 'n'), TailRule::Keep);
    ASSERT_EQ(r.Error, DosOk);
    EXPECT_EQ(r.InPlace, linked);
    const struct stat st = Stat(f);
    EXPECT_EQ(st.st_size, Size);
    EXPECT_LT(st.st_blocks * 512, 64 * 1024);
    Bytes expected(Size, 0);
    std::fill_n(expected.begin(), 300, 'n');
    EXPECT_EQ(ReadBytes(f), expected);
  }
}

// Stamps against what the user can and cannot see of another program's work.
TEST_F(RewriteTest, StampsTellAChangeOnlyWhereOneCanBeLost) {
  const fs::path f = P("FESTRA.INI");
  Bytes file(400, 't');
  std::fill_n(file.begin(), 300, 'c');
  WriteBytes(f, file);
  HandToOtherUser(f);
  Bytes loaded;
  FileStamp stamp;
  ASSERT_EQ(ReadFileStamped(f, loaded, 300, stamp), DosOk);
  // A byte changed behind the stamped record, with the same size, inode and
  // time: nothing of it is lost, since a save keeps the bytes behind the
  // record as they are now.
  {
    const struct stat st = Stat(f);
    const int fd = ::open(f.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "T", 1, 350), 1);
    ::close(fd);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, f.c_str(), times, 0);
  }
  EXPECT_EQ(CheckFileStamp(f, stamp), FileState::AsLoaded);
  const RewriteResult r = RewriteFile(f, Bytes(300, 'n'), TailRule::Keep, &stamp);
  ASSERT_EQ(r.Error, DosOk);
  ASSERT_FALSE(r.Changed);
  EXPECT_EQ(ReadBytes(f)[350], 'T');
  // A file made unreadable to the user after the load is another program's
  // doing, not a file that has gone.
  HandToOtherUser(f);
  ASSERT_EQ(::chmod(f.c_str(), 0644), 0);
  const int code = AsOtherUser([&] {
    Bytes again;
    FileStamp mine;
    if (ReadFileStamped(f, again, 300, mine)) return 1;
    if (::chmod(f.c_str(), 0) != 0) return 2;
    return CheckFileStamp(f, mine) == FileState::Changed ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
}

// Another program (the swapper, which holds FESTRA.SWP open) writes the file
// at the moments a save is most exposed: when the in-place save's journal
// appears (just before the first byte) and when the replacement gets its name
// (just before the rename). Its change is never lost without a word: the save
// is refused, or the change is kept beside the file under the name the notice
// gives, or it comes after the save (on the saved content, or on the replaced
// file that the other program still holds, once it is no longer the file's
// name). In place one moment stays open: a write that lands after the last
// look, before festra's own write is done, is written over (or cut at the
// saved length), as with any writer that cannot lock the other program out.
TEST_F(RewriteTest, AnOutsideChangeDuringTheSaveIsNeverLostUntold) {
  const fs::path f = P("FESTRA.SWP");
  const Bytes loadedContent = B("loaded content, twenty-four");
  const Bytes theirs = B("the swapper's LastCopied");
  Bytes theirsOverLoaded = loadedContent;
  std::copy(theirs.begin(), theirs.end(), theirsOverLoaded.begin());
  for (const bool linked : {false, true}) {
    int refused = 0, keptBeside = 0, afterwards = 0, overwritten = 0;
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(std::string(linked ? "in place" : "replaced") + " try " + std::to_string(i));
      for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
      WriteBytes(f, loadedContent);
      if (linked) fs::create_hard_link(f, P("link"));
      Bytes loaded;
      FileStamp stamp;
      ASSERT_EQ(ReadFileStamped(f, loaded, 300, stamp), DosOk);
      const int watch = ::inotify_init1(IN_CLOEXEC);
      ASSERT_GE(::inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);
      const int held = ::open(f.c_str(), O_WRONLY);
      int when[2];
      ASSERT_EQ(::pipe(when), 0);
      const pid_t other = ::fork();
      if (other == 0) {
        alignas(inotify_event) char buf[4096];
        for (;;) {
          const ssize_t n = ::read(watch, buf, sizeof buf);
          if (n <= 0) ::_exit(1);
          for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            const std::string name = e->len > 0 ? e->name : "";
            if (name.find("festra-journal") != std::string::npos ||
                name.find("festra-save") != std::string::npos) {
              (void)!::pwrite(held, theirs.data(), theirs.size(), 0);
              // Still linked after the write: it surely came before the rename.
              struct stat after {};
              ::fstat(held, &after);
              const char beforeRename = after.st_nlink > 0 ? 1 : 0;
              (void)!::write(when[1], &beforeRename, 1);
              ::_exit(0);
            }
            p += sizeof(inotify_event) + e->len;
          }
        }
      }
      ::close(watch);
      ::close(held);
      const RewriteResult r = RewriteFile(f, B("festra's edit"), TailRule::Cut, &stamp);
      int status = 0;
      ::waitpid(other, &status, 0);
      char beforeRename = 0;
      ASSERT_EQ(::read(when[0], &beforeRename, 1), 1);
      ::close(when[0]);
      ::close(when[1]);
      ASSERT_EQ(r.Error, DosOk);
      const Bytes festras = B("festra's edit");
      const Bytes now = ReadBytes(f);
      if (r.Changed) {
        ++refused;
        EXPECT_EQ(now, theirsOverLoaded);
      } else if (r.ChangedDuring) {
        ++keptBeside;
        EXPECT_EQ(now, festras);
        EXPECT_EQ(r.KeptElsewhere, f.string() + ".other");
        EXPECT_EQ(ReadBytes(r.KeptElsewhere), theirsOverLoaded);
      } else if (linked && now != theirs) {
        // In place, after the last look: written over by festra's write, or
        // cut at the saved length when it came between the write and the
        // truncation.
        ++overwritten;
        EXPECT_TRUE(now == festras ||
                    now == Bytes(theirs.begin(), theirs.begin() + festras.size()));
      } else {
        // On the saved content (in place), or on the replaced file once it
        // was no longer the file's name (a write after festra's last look at
        // it may land there, as with any writer that replaces files).
        ++afterwards;
        EXPECT_TRUE(linked || beforeRename == 0) << "the change went with the old file, untold";
        EXPECT_EQ(now, linked ? theirs : festras);
      }
    }
    std::cout << "[ FIGURES  ] " << (linked ? "in place" : "replaced") << ": " << refused
              << " refused, " << keptBeside << " kept beside, " << afterwards
              << " written after the save, " << overwritten
              << " overwritten or cut in the moment after the last look\n";
    EXPECT_GT(linked ? refused : keptBeside, 0);
  }
}

// A directory that keeps every entry (chattr +a): the save is written in
// place and leaves no file there that could never be removed.
TEST_F(RewriteTest, AnAppendOnlyDirectoryGetsNoTemporaryFile) {
  const fs::path data = P("data");
  fs::create_directory(data);
  WriteBytes(data / "FESTRA.INI", B("old config"));
  const int dfd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  if (::ioctl(dfd, FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "no file attributes here";
  flags |= FS_APPEND_FL;
  if (::ioctl(dfd, FS_IOC_SETFLAGS, &flags) != 0) GTEST_SKIP() << "no append-only here";
  const RewriteResult r = RewriteFile(data / "FESTRA.INI", B("new config"), TailRule::Cut);
  const std::vector<std::string> left = Leftovers(data);
  flags &= ~FS_APPEND_FL;
  ::ioctl(dfd, FS_IOC_SETFLAGS, &flags);
  ::close(dfd);
  ASSERT_EQ(r.Error, DosOk);
  EXPECT_TRUE(r.InPlace);
  EXPECT_EQ(ReadBytes(data / "FESTRA.INI"), B("new config"));
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(data / JournalNameBeside("FESTRA.INI")));
}

// Root saving in a directory that the BBS account can write: a link the
// account planted there leads nowhere festra would not go by itself.
TEST_F(RewriteTest, LinksOfOtherUsersAreFollowedAsTheKernelWould) {
  ASSERT_EQ(::geteuid(), 0u) << "this test saves as root through another user's links";
  fs::create_directory(P("elsewhere"));
  WriteBytes(P("elsewhere/target"), B("not festra's"));
  // In a sticky directory that everyone may write, another user's link to
  // an existing file is not followed.
  fs::create_directory(P("shared"));
  ::chmod(P("shared").c_str(), 01777);
  fs::create_symlink(P("elsewhere/target"), P("shared/FESTRA.INI"));
  HandToOtherUser(P("shared/FESTRA.INI"));
  EXPECT_EQ(RewriteFile(P("shared/FESTRA.INI"), B("x"), TailRule::Cut).Error, DosAccessDenied);
  EXPECT_EQ(ReadBytes(P("elsewhere/target")), B("not festra's"));
  // Anywhere, another user's dangling link makes no new file.
  fs::create_directory(P("bbs"));
  fs::create_symlink(P("elsewhere/made"), P("bbs/FESTRA.INI"));
  HandToOtherUser(P("bbs/FESTRA.INI"));
  EXPECT_EQ(RewriteFile(P("bbs/FESTRA.INI"), B("x"), TailRule::Cut).Error, DosAccessDenied);
  EXPECT_FALSE(fs::exists(P("elsewhere/made")));
  // The user's own dangling link still makes the file it names.
  fs::create_symlink(P("elsewhere/mine"), P("bbs/FESTRA.SWP"));
  EXPECT_EQ(RewriteFile(P("bbs/FESTRA.SWP"), B("x"), TailRule::Cut).Error, DosOk);
  EXPECT_EQ(ReadBytes(P("elsewhere/mine")), B("x"));
  // And another user's link to an existing file outside a shared sticky
  // directory is followed, as the kernel does.
  EXPECT_EQ(ResolveRealFile(P("bbs/FESTRA.INI")).Refused, false);
}

}  // namespace
}  // namespace festra
