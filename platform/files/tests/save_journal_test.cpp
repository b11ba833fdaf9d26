// The journal of an in-place save: a save stopped at any point after its
// journal is durable is completed, whole, by the next open of the file; a
// journal cut short, or left by a file since replaced, is removed; a file that
// someone wrote after the save stopped keeps that change and the journal is
// dropped; a user who may not write the file reads it as the save leaves it.
#include "platform/files/save_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_rewrite.h"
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

TEST_F(SaveJournalTest, AJournalThatIsNotWholeOrNotTheFilesIsRemoved) {
  const Bytes old(256, 'o');
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"cut short while it was written",
       [&] { fs::resize_file(Beside(), fs::file_size(Beside()) - 1); }},
      {"a byte of it wrong",
       [&] {
         Bytes j = ReadBytes(Beside());
         j[50] ^= 1;
         WriteBytes(Beside(), j);
       }},
      {"left by a file replaced since",
       [&] {
         WriteBytes(dir_ / "new", old);
         fs::rename(dir_ / "new", F());
       }},
  };
  for (const auto& [what, spoil] : cases) {
    SCOPED_TRACE(what);
    Told().clear();
    WriteBytes(F(), old);
    StopSave(F(), Bytes(256, 'n'), 256, 0);
    spoil();
    EXPECT_EQ(OpenAndRead(F()), old);
    EXPECT_FALSE(fs::exists(Beside()));
    EXPECT_TRUE(Told().empty());
  }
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
// the sysop's state directory, where the sysop's next festra finds it.
TEST_F(SaveJournalTest, WhereTheDirectoryCannotBeWrittenTheJournalIsInTheStateDirectory) {
  const Bytes old(256, 'o');
  WriteBytes(F(), old);
  HandToOtherUser(F());
  const int code = AsOtherUser([&] {
    const std::string path = StopSave(F(), Bytes(256, 'n'), 256, 7);
    if (path.rfind(JournalStateDirectory() + "/", 0) != 0) return 1;
    if (::access(path.c_str(), F_OK) != 0) return 2;
    if (OpenAndRead(F()) != Bytes(256, 'n')) return 3;
    return ::access(path.c_str(), F_OK) != 0 && Told().size() == 1 ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(F()), Bytes(256, 'n'));
}

}  // namespace
}  // namespace festra
