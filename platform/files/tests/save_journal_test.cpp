// The journal of an in-place save: a save stopped at any point after its
// journal is durable is completed, whole, by the next open of the file; a
// journal cut short, or left by a file since replaced, is removed; a file that
// someone wrote after the save stopped keeps that change and the journal is
// dropped; a user who may not write the file reads it as the save leaves it.
#include "platform/files/save_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_rewrite.h"
#include "platform/files/file_stamp.h"
#include "platform/files/journal_places.h"
#include "platform/files/save_notice.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::AsOtherUser;
using testing::HandToOtherUser;
using testing::ReadBytes;
using testing::WriteBytes;

std::vector<SaveNotice>& Told() {
  static std::vector<SaveNotice> told;
  return told;
}

void Receive(const SaveNotice& notice) {
  Told().push_back(notice);
}

// What a festra that opens the file reads from it.
Bytes OpenAndRead(const fs::path& f) {
  DosFile file;
  if (file.Open(f, DosFile::Mode::Read)) return {};
  std::uint64_t size = 0;
  if (file.Size(size)) return {};
  Bytes out(static_cast<std::size_t>(size));
  std::size_t got = 0;
  if (file.Read(out.data(), out.size(), got)) return {};
  out.resize(got);
  return out;
}

// An in-place save of `content` (the file to be `length` long) stopped after
// its journal was made durable and `written` bytes of the content reached the
// file: the process that made it is gone, its journal stays.
std::string StopSave(const fs::path& f, const Bytes& content, std::uint64_t length,
                     std::size_t written) {
  const int fd = ::open(f.c_str(), O_RDWR);
  EXPECT_GE(fd, 0);
  SaveJournal journal;
  EXPECT_EQ(journal.Begin(f, fd, content, length), 0);
  EXPECT_EQ(::pwrite(fd, content.data(), written, 0), static_cast<ssize_t>(written));
  ::close(fd);
  return journal.Path();
}

class SaveJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(dir_.c_str(), 0755);
    Told().clear();
    SetSaveNoticeReceiver(Receive);
  }
  void TearDown() override { SetSaveNoticeReceiver(nullptr); }
  fs::path F() const { return dir_ / "FESTRA.DAT"; }
  fs::path Beside() const { return dir_ / JournalNameBeside("FESTRA.DAT"); }
  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
};

TEST_F(SaveJournalTest, AStoppedSaveIsCompletedByTheNextOpen) {
  const Bytes old(256, 'o');
  struct Case {
    const char* what;
    Bytes content;
    std::uint64_t length;
    std::size_t written;
    Bytes after;
  };
  Bytes kept(256, 'o');
  std::fill_n(kept.begin(), 64, 'n');
  const Case cases[] = {
      {"before the first byte", Bytes(256, 'n'), 256, 0, Bytes(256, 'n')},
      {"half way through", Bytes(256, 'n'), 256, 100, Bytes(256, 'n')},
      {"before the file was shortened", Bytes(128, 'n'), 128, 128, Bytes(128, 'n')},
      {"before a grown file was flushed", Bytes(300, 'n'), 300, 300, Bytes(300, 'n')},
      {"keeping a longer tail", Bytes(64, 'n'), 256, 30, kept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Told().clear();
    WriteBytes(F(), old);
    EXPECT_EQ(StopSave(F(), c.content, c.length, c.written), Beside().string());
    EXPECT_EQ(OpenAndRead(F()), c.after);
    EXPECT_EQ(ReadBytes(F()), c.after);
    EXPECT_FALSE(fs::exists(Beside()));
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].What, SaveNotice::Kind::Finished);
    EXPECT_EQ(Told()[0].File, "FESTRA.DAT");
    // Told once: the file opens as any other from now on.
    EXPECT_EQ(OpenAndRead(F()), c.after);
    EXPECT_EQ(Told().size(), 1u);
  }
}

// Sets the journal's 64-bit field at `at` and gives it a right checksum, as
// someone who plants a journal would.
void SetField(Bytes& j, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) j[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Reseal(Bytes& j) {
  const std::uint64_t digest = ContentDigest(std::span(j).first(j.size() - 8));
  SetField(j, j.size() - 8, digest);
}

// The header's fields: the length the file is to have, the content's size,
// the old length, the size of the old bytes kept; the content follows it.
constexpr std::size_t LengthAt = 40;
constexpr std::size_t SizeAt = 48;
constexpr std::size_t OldSizeAt = 64;
constexpr std::size_t ContentAt = 72;

// A journal that is not whole, or whose lengths no save can have written even
// with a right checksum, is removed and told; the file is read as it is and
// nothing is written to it or allocated for it.
TEST_F(SaveJournalTest, AJournalThatIsNotWholeIsRemovedAndTold) {
  const Bytes old(256, 'o');
  const auto field = [](std::size_t at, std::uint64_t v) {
    return [=](Bytes& j) {
      SetField(j, at, v);
      Reseal(j);
    };
  };
  const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> cases = {
      {"cut short while it was written", [](Bytes& j) { j.pop_back(); }},
      {"a content byte changed", [](Bytes& j) { j[ContentAt + 5] ^= 1; }},
      {"a header byte changed", [](Bytes& j) { j[LengthAt] ^= 1; }},
      {"a length of 2^40", field(LengthAt, std::uint64_t{1} << 40)},
      {"a length of 2^62", field(LengthAt, std::uint64_t{1} << 62)},
      {"a length of zero", field(LengthAt, 0)},
      {"a length past the content", field(LengthAt, 257)},
      {"a content size of 2^62", field(SizeAt, std::uint64_t{1} << 62)},
      {"an old size of 2^62", field(OldSizeAt, std::uint64_t{1} << 62)},
  };
  for (const auto& [what, spoil] : cases) {
    SCOPED_TRACE(what);
    Told().clear();
    WriteBytes(F(), old);
    StopSave(F(), Bytes(256, 'n'), 256, 0);
    Bytes j = ReadBytes(Beside());
    spoil(j);
    WriteBytes(Beside(), j);
    EXPECT_EQ(OpenAndRead(F()), old);
    EXPECT_EQ(ReadBytes(F()), old);
    EXPECT_FALSE(fs::exists(Beside()));
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].What, SaveNotice::Kind::JournalDamaged);
  }
}

// A stop between the journal's name and its first byte (where the file
// system has no unnamed files, as on FAT) leaves an empty journal: the next
// open removes it without a word, so that the next save's journal goes beside
// the file again, where every user's festra finds it.
TEST_F(SaveJournalTest, AnEmptyJournalIsRemovedAndKeepsNoJournalFromBesideTheFile) {
  const Bytes old(256, 'o');
  WriteBytes(F(), old);
  WriteBytes(Beside(), {});
  EXPECT_EQ(OpenAndRead(F()), old);
  EXPECT_FALSE(fs::exists(Beside()));
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(StopSave(F(), Bytes(256, 'n'), 256, 0), Beside().string());
  EXPECT_EQ(OpenAndRead(F()), Bytes(256, 'n'));
}

// What binds a journal to its file is its name and the old-or-new test, not
// the inode number, which FAT makes up at each mount and a restore changes: a
// file of another inode that the save could have left is completed; one that
// holds other bytes is a change since, kept.
TEST_F(SaveJournalTest, AJournalIsTheFilesWhateverItsInodeWhenItsBytesFit) {
  const Bytes old(256, 'o');
  Bytes torn = old;
  std::fill_n(torn.begin(), 100, 'n');
  struct Case {
    const char* what;
    Bytes replacedBy;
    Bytes after;
    SaveNotice::Kind told;
  };
  const Case cases[] = {
      {"the torn file under a new inode", torn, Bytes(256, 'n'), SaveNotice::Kind::Finished},
      {"a file of other bytes", Bytes(256, 'r'), Bytes(256, 'r'), SaveNotice::Kind::ChangedSince},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Told().clear();
    WriteBytes(F(), old);
    StopSave(F(), Bytes(256, 'n'), 256, 0);
    WriteBytes(dir_ / "new", c.replacedBy);
    fs::rename(dir_ / "new", F());
    EXPECT_EQ(OpenAndRead(F()), c.after);
    EXPECT_EQ(ReadBytes(F()), c.after);
    EXPECT_FALSE(fs::exists(Beside()));
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].What, c.told);
  }
}

// Journals that someone who may not write the file could have made or
// changed: never applied, told once with their owner, the file read as it is
// and left so. The journal's group counts for nothing; a journal that anyone
// but its owner may write is nobody's. A group member's journal where the
// group may write the file is that member's save, and is completed.
TEST_F(SaveJournalTest, OnlyJournalsOfUsersWhoMayWriteTheFileAreApplied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const passwd* member = ::getpwnam("nobody");
  if (member == nullptr) GTEST_SKIP() << "no user nobody";
  const uid_t memberUid = member->pw_uid;
  const gid_t group = member->pw_gid;  // nobody's own group: nobody is a member
  const uid_t stranger = testing::OtherUid();
  struct Case {
    const char* what;
    mode_t fileMode;
    gid_t fileGroup;
    uid_t journalOwner;
    gid_t journalGroup;
    mode_t journalMode;
    bool applied;
  };
  const Case cases[] = {
      {"a group member where the group may not write", 0644, group, memberUid, group, 0644, false},
      {"a non-member with the file's group (a set-group-ID directory, an ACL)", 0664, group,
       stranger, group, 0644, false},
      {"root's journal that the group may write", 0664, 0, 0, group, 0664, false},
      {"the owner's journal that others may write", 0644, 0, 0, 0, 0646, false},
      {"a group member where the group may write", 0664, group, memberUid, 0, 0644, true},
      {"root's own", 0644, group, 0, group, 0644, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Told().clear();
    const Bytes old(256, 'o');
    WriteBytes(F(), old);
    StopSave(F(), Bytes(256, 'X'), 256, 0);
    ASSERT_EQ(::chown(F().c_str(), 0, c.fileGroup), 0);
    ASSERT_EQ(::chmod(F().c_str(), c.fileMode), 0);
    ASSERT_EQ(::chown(Beside().c_str(), c.journalOwner, c.journalGroup), 0);
    ASSERT_EQ(::chmod(Beside().c_str(), c.journalMode), 0);
    const Bytes after = c.applied ? Bytes(256, 'X') : old;
    EXPECT_EQ(OpenAndRead(F()), after);
    EXPECT_EQ(OpenAndRead(F()), after);
    EXPECT_EQ(ReadBytes(F()), after);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].What, c.applied ? SaveNotice::Kind::Finished : SaveNotice::Kind::Untrusted);
    if (!c.applied) {
      EXPECT_EQ(Told()[0].Owner, c.journalOwner == memberUid ? "nobody"
                                 : c.journalOwner == 0       ? "root"
                                                             : std::to_string(stranger));
      EXPECT_TRUE(fs::exists(Beside()));
      fs::remove(Beside());
    }
  }
}

// A planted journal held locked by its maker, as a save under way holds its
// own: it neither gives the file's view nor keeps the sysop's save waiting.
TEST_F(SaveJournalTest, APlantedJournalHeldLockedIsNoSaveUnderWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const passwd* planter = ::getpwnam("nobody");
  if (planter == nullptr) GTEST_SKIP() << "no user nobody";
  const Bytes old(256, 'o');
  WriteBytes(F(), old);
  StopSave(F(), Bytes(256, 'X'), 256, 0);
  ASSERT_EQ(::chown(Beside().c_str(), planter->pw_uid, planter->pw_gid), 0);
  ::chmod(F().c_str(), 0644);
  const int held = ::open(Beside().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_SH), 0);
  // flock locks belong to the open file: festra's own open of it is another.
  EXPECT_EQ(OpenAndRead(F()), old);
  ASSERT_EQ(Told().size(), 1u);
  EXPECT_EQ(Told()[0].What, SaveNotice::Kind::Untrusted);
  fs::create_hard_link(F(), dir_ / "LINK");
  const RewriteResult r = RewriteFile(F(), Bytes(256, 'n'), TailRule::Keep);
  EXPECT_EQ(r.Error, DosOk);
  EXPECT_FALSE(r.Changed);
  EXPECT_TRUE(r.InPlace);
  ::close(held);
  EXPECT_EQ(ReadBytes(F()), Bytes(256, 'n'));
}

// A journal planted in a sticky directory, which the sysop cannot remove: the
// file reads as it is, told once a run; the sysop's save goes ahead (into the
// next place for a journal), and the stale journal that it makes of the
// planted one no longer says a word.
TEST_F(SaveJournalTest, APlantedJournalInAStickyDirectoryNeitherWritesNorStopsASave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const passwd* planter = ::getpwnam("nobody");
  if (planter == nullptr) GTEST_SKIP() << "no user nobody";
  const Bytes old(256, 'o');
  WriteBytes(F(), old);
  StopSave(F(), Bytes(256, 'X'), 256, 0);
  ASSERT_EQ(::chown(Beside().c_str(), planter->pw_uid, planter->pw_gid), 0);
  ::chmod(F().c_str(), 0644);
  HandToOtherUser(F());
  ::chmod(dir_.c_str(), 01777);
  fs::create_hard_link(F(), dir_ / "LINK");  // the save goes in place
  const int code = AsOtherUser([&] {
    if (OpenAndRead(F()) != old || OpenAndRead(F()) != old) return 1;
    if (Told().size() != 1 || Told()[0].What != SaveNotice::Kind::Untrusted) return 2;
    const RewriteResult r = RewriteFile(F(), Bytes(256, 'n'), TailRule::Keep);
    if (r.Error != DosOk || r.Changed || !r.InPlace) return 3;
    Told().clear();
    if (OpenAndRead(F()) != Bytes(256, 'n') || !Told().empty()) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(F()), Bytes(256, 'n'));
}

// Some other program (the swapper, a festra that saw no journal) that writes
// the file between the stopped save and the next open: its change stays, the
// journal goes, and that the save was not finished is told once. A file the
// save could have left (each byte old or new, the length between the two) is
// completed.
TEST_F(SaveJournalTest, AFileChangedSinceTheSaveStoppedKeepsThatChange) {
  const Bytes old(256, 'o');
  const Bytes fresh(200, 'n');
  Bytes torn = old;
  std::fill_n(torn.begin(), 100, 'n');
  Bytes otherByte = torn;
  otherByte[150] = 'x';
  Bytes otherInCut = torn;
  otherInCut[230] = 'x';
  Bytes longer = torn;
  longer.push_back('x');
  Bytes grownHole(300, 0);
  std::fill_n(grownHole.begin(), 256, 'o');
  // A save of the first 64 bytes that keeps the rest: a byte of that rest
  // changed since is not the save's, and stays.
  Bytes tailChanged = old;
  tailChanged[100] = 'x';
  Bytes headSaved = tailChanged;
  std::fill_n(headSaved.begin(), 64, 'n');
  struct Case {
    const char* what;
    Bytes content;
    std::uint64_t length;
    Bytes before;  // the file when the next festra opens it
    Bytes after;
    SaveNotice::Kind told;
  };
  using enum SaveNotice::Kind;
  const Case cases[] = {
      {"stopped before the first byte", fresh, 200, old, fresh, Finished},
      {"torn", fresh, 200, torn, fresh, Finished},
      {"already new", fresh, 200, fresh, fresh, Finished},
      {"grown, the new end not yet written by a crash", Bytes(300, 'n'), 300, grownHole,
       Bytes(300, 'n'), Finished},
      {"a byte of the kept rest changed", Bytes(64, 'n'), 256, tailChanged, headSaved, Finished},
      {"the same length, other bytes", fresh, 200, Bytes(256, 'x'), Bytes(256, 'x'), ChangedSince},
      {"one byte neither old nor new", fresh, 200, otherByte, otherByte, ChangedSince},
      {"a byte of the part to be cut off", fresh, 200, otherInCut, otherInCut, ChangedSince},
      {"longer than either", fresh, 200, longer, longer, ChangedSince},
      {"shorter than either", fresh, 200, Bytes(100, 'n'), Bytes(100, 'n'), ChangedSince},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Told().clear();
    WriteBytes(F(), old);
    StopSave(F(), c.content, c.length, 0);
    WriteBytes(F(), c.before);
    EXPECT_EQ(OpenAndRead(F()), c.after);
    EXPECT_EQ(ReadBytes(F()), c.after);
    EXPECT_FALSE(fs::exists(Beside()));
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].What, c.told);
    EXPECT_EQ(OpenAndRead(F()), c.after);
    EXPECT_EQ(Told().size(), 1u);
  }
}

// A user who may not write the file, nor remove the journal, reads a file
// changed since as it is, told once; the next festra that may write it drops
// the journal and keeps the file.
TEST_F(SaveJournalTest, AUserWhoMayNotWriteReadsAFileChangedSinceAsItIs) {
  WriteBytes(F(), Bytes(256, 'o'));
  ::chmod(F().c_str(), 0644);
  StopSave(F(), Bytes(256, 'n'), 256, 10);
  const Bytes changed(256, 'x');
  WriteBytes(F(), changed);
  const int code = AsOtherUser([&] {
    if (OpenAndRead(F()) != changed || OpenAndRead(F()) != changed) return 1;
    if (Told().size() != 1 || Told()[0].What != SaveNotice::Kind::ChangedSince) return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::exists(Beside()));
  EXPECT_EQ(OpenAndRead(F()), changed);
  EXPECT_EQ(ReadBytes(F()), changed);
  EXPECT_FALSE(fs::exists(Beside()));
}

// A sysop who may read the file but not write it: the file reads as the
// stopped save leaves it and stays as it is on disk; that it could not be
// finished is told once.
TEST_F(SaveJournalTest, AUserWhoMayNotWriteReadsTheFileAsTheSaveLeavesIt) {
  const Bytes old(256, 'o');
  WriteBytes(F(), old);
  ::chmod(F().c_str(), 0644);
  StopSave(F(), Bytes(200, 'n'), 200, 10);
  Bytes torn(256, 'o');
  std::fill_n(torn.begin(), 10, 'n');
  const int code = AsOtherUser([&] {
    if (OpenAndRead(F()) != Bytes(200, 'n') || OpenAndRead(F()) != Bytes(200, 'n')) return 1;
    if (Told().size() != 1 || Told()[0].What != SaveNotice::Kind::NotFinished) return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(F()), torn);
  EXPECT_TRUE(fs::exists(Beside()));
}

// A journal beside the file has the file's group, whatever the directory
// gives a new file: where the file is for its group alone (0660), a member
// whose own group is another still reads a stopped save's journal and
// completes it, instead of reading the torn file without a word.
TEST_F(SaveJournalTest, AJournalBesideTheFileIsReadableByTheFilesGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  WriteBytes(F(), Bytes(256, 'o'));
  HandToOtherUser(F());
  ::chmod(F().c_str(), 0660);
  ::chmod(dir_.c_str(), 0777);
  StopSave(F(), Bytes(256, 'n'), 256, 10);
  struct stat journal;
  ASSERT_EQ(::stat(Beside().c_str(), &journal), 0);
  EXPECT_EQ(journal.st_gid, testing::OtherGid());
  EXPECT_EQ(journal.st_mode & 07777, 0640u);
  const int code = AsOtherUser([&] {
    if (OpenAndRead(F()) != Bytes(256, 'n')) return 1;
    if (Told().size() != 1 || Told()[0].What != SaveNotice::Kind::Finished) return 2;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(F()), Bytes(256, 'n'));
  EXPECT_FALSE(fs::exists(Beside()));
}

// Only a journal that its owner could have used to write the file itself
// is applied: another user cannot make festra write a file through one.
TEST_F(SaveJournalTest, AJournalOfAUserWhoMayNotWriteTheFileIsNotApplied) {
  const Bytes old(256, 'o');
  WriteBytes(F(), old);
  ::chmod(F().c_str(), 0644);
  ::chmod(dir_.c_str(), 0777);
  const int code = AsOtherUser([&] {
    const int fd = ::open(F().c_str(), O_RDONLY);
    SaveJournal journal;
    const int err = journal.Begin(F(), fd, Bytes(256, 'X'), 256);
    ::close(fd);
    return err;
  });
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(fs::exists(Beside()));
  EXPECT_EQ(OpenAndRead(F()), old);
  EXPECT_EQ(ReadBytes(F()), old);
  // Nor does it keep the file's own saves in place from being made.
  fs::create_hard_link(F(), dir_ / "LINK");
  const RewriteResult r = RewriteFile(F(), Bytes(256, 'n'), TailRule::Keep);
  EXPECT_EQ(r.Error, DosOk);
  EXPECT_FALSE(r.Changed);
  EXPECT_TRUE(r.InPlace);
  EXPECT_EQ(ReadBytes(F()), Bytes(256, 'n'));
}

// A sysop who may write the file but not its directory: the journal goes to
// the sysop's state directory, where the sysop's next festra finds it, by the
// file's name or through another hard link of the file.
TEST_F(SaveJournalTest, WhereTheDirectoryCannotBeWrittenTheJournalIsInTheStateDirectory) {
  for (const char* opened : {"FESTRA.DAT", "LINK.DAT"}) {
    SCOPED_TRACE(opened);
    const Bytes old(256, 'o');
    fs::remove(dir_ / "LINK.DAT");
    WriteBytes(F(), old);
    HandToOtherUser(F());
    fs::create_hard_link(F(), dir_ / "LINK.DAT");
    const int code = AsOtherUser([&] {
      const std::string path = StopSave(F(), Bytes(256, 'n'), 256, 7);
      if (path.rfind(JournalStateDirectory() + "/", 0) != 0) return 1;
      if (::access(path.c_str(), F_OK) != 0) return 2;
      if (OpenAndRead(dir_ / opened) != Bytes(256, 'n')) return 3;
      if (::access(path.c_str(), F_OK) == 0 || Told().size() != 1) return 4;
      // Nor is its name for the file's device and inode left.
      struct stat st;
      ::stat(F().c_str(), &st);
      std::ostringstream alias;
      alias << JournalStateDirectory() << "/" << std::hex << st.st_dev << "-" << st.st_ino
            << ".journal";
      return ::access(alias.str().c_str(), F_OK) != 0 ? 0 : 5;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(F()), Bytes(256, 'n'));
  }
}

// A user who may write the file but not its directory, with no state
// directory (no home, as a service account), no runtime directory and a
// temporary folder of its own: the journal goes to festra-<uid> there, made
// for the user alone. Where that cannot be made or is not the user's alone
// (a link, another owner, open to the group), the save is still made, in
// place and without a journal, and that is told once a run.
TEST_F(SaveJournalTest, ASaveFindsAPlaceForItsJournalOrIsMadeWithoutOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const fs::path tmp = dir_ / "tmp";
  fs::create_directory(tmp);
  ::chmod(tmp.c_str(), 01777);
  const fs::path own = tmp / ("festra-" + std::to_string(testing::OtherUid()));
  struct Case {
    const char* what;
    std::function<void()> layOut;
    bool journal;  // a journal is made in `own`
  };
  const Case cases[] = {
      {"made by festra", [] {}, true},
      {"a link to a directory of the user's",
       [&] {
         fs::create_directory(dir_ / "elsewhere");
         HandToOtherUser(dir_ / "elsewhere");
         ::chmod((dir_ / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(dir_ / "elsewhere", own);
         ::lchown(own.c_str(), testing::OtherUid(), testing::OtherGid());
       },
       false},
      {"another user's",
       [&] {
         fs::create_directory(own);
         ::chmod(own.c_str(), 0700);
       },
       false},
      {"open to the group",
       [&] {
         fs::create_directory(own);
         HandToOtherUser(own);
         ::chmod(own.c_str(), 0770);
       },
       false},
      {"a temporary folder the user may not write", [&] { ::chmod(tmp.c_str(), 0755); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(own);
    fs::remove_all(dir_ / "elsewhere");
    ::chmod(tmp.c_str(), 01777);
    WriteBytes(F(), Bytes(256, 'o'));
    HandToOtherUser(F());
    c.layOut();
    const int code = AsOtherUser([&] {
      ::unsetenv("XDG_STATE_HOME");
      ::unsetenv("XDG_RUNTIME_DIR");
      ::setenv("HOME", "/nonexistent", 1);
      ::setenv("TMPDIR", tmp.c_str(), 1);
      const int fd = ::open(F().c_str(), O_RDWR);
      SaveJournal journal;
      const int err = journal.Begin(F(), fd, Bytes(256, 'n'), 256);
      const bool there = err == 0 && journal.Path().rfind(own.string() + "/", 0) == 0;
      journal.Finish();
      ::close(fd);
      if (there != c.journal) return 1;
      if (!there && err != ENOSPC) return 2;
      for (const char fill : {'n', 'm'}) {
        const RewriteResult r = RewriteFile(F(), Bytes(256, fill), TailRule::Keep);
        if (r.Error != DosOk || r.Changed || !r.InPlace) return 3;
      }
      const std::size_t told = c.journal ? 0 : 1;
      if (Told().size() != told) return 4;
      if (told == 1 && Told()[0].What != SaveNotice::Kind::NoJournal) return 5;
      return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(F()), Bytes(256, 'm'));
    EXPECT_FALSE(fs::exists(Beside()));
  }
}

}  // namespace
}  // namespace festra
