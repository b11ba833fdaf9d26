// Data files shared the way a BBS shares them: two festra sessions at once,
// another program changing a file while festra has it open, names in any
// letter case, and saves by a sysop who may not write the directory and by
// root on the BBS account's files.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "print/printer_files.h"
#include "tests/fault/fault_support.h"
#include "tests/support/other_user.h"

namespace festra::fault {
namespace {

namespace fs = std::filesystem;
using e2e::Millis;
using e2e::PtySession;

constexpr uid_t BbsUser = 4242;
constexpr gid_t BbsGroup = 4243;

bool InMainMenuOnly(PtySession& s, const Area& area) {
  return s.WaitFor([&area](const PtySession& x) {
    return x.ContainsText("Swap Database Options") && !x.ContainsText(area.Open) &&
           !x.ContainsText("in use by");
  });
}

class SharedFiles : public ::testing::Test {
 protected:
  void SetUp() override { LayOutDataFiles(dir_); }
  ScratchDir scratch_;
  std::string dir_ = scratch_.Path().string();
};

// Session A has a working area open; session B is told which process has its
// file and stays in the main menu; once A has left, B gets in.
TEST_F(SharedFiles, ASecondSessionIsToldWhichProcessHasTheArea) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"configuration", "FESTRA.INI"},
      {"swap database", "FESTRA.SWP"},
      {"holiday database", "FESTRA.DAT"},
      {"printer set-up", "Printer.Dft"},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    const Area& area = AreaNamed(name);
    std::string why;
    auto a = StartIn(dir_, area, why);
    ASSERT_TRUE(a) << why;
    auto b = StartIn(dir_, AreaNamed("main menu"), why);
    ASSERT_TRUE(b) << why;
    for (int i = 0; i < area.Downs; ++i) b->Press("Down");
    b->Press("Enter");
    WAIT_FOR_TEXT(*b,
                  std::string(file) + " is in use by process " + std::to_string(a->Pid()) + "!");
    EXPECT_FALSE(b->ContainsText(area.Open));
    b->Press("Enter");
    ASSERT_TRUE(InMainMenuOnly(*b, area)) << b->ScreenText();
    a->Press("Esc");
    ASSERT_TRUE(InMainMenuOnly(*a, area)) << a->ScreenText();
    b->Press("Enter");
    WAIT_FOR_TEXT(*b, area.Open);
    b->Press("Esc");
    ASSERT_TRUE(InMainMenuOnly(*b, area)) << b->ScreenText();
    for (auto* s : {a.get(), b.get()}) {
      s->Press("Esc");
      EXPECT_EQ(s->WaitExit().code, 0);
    }
  }
}

// Another program (the swapper, another festra) changes the file while the
// area is open: festra's save writes nothing over it, says so and loads the
// file again.
TEST_F(SharedFiles, AFileChangedWhileItsAreaIsOpenIsNotOverwritten) {
  struct Case {
    const char* area;
    const char* file;
    std::function<void(Bytes&)> change;     // the other program's
    std::function<void(PtySession&)> edit;  // festra's change and save
  };
  const std::vector<Case> cases = {
      {"swap database", "FESTRA.SWP", [](Bytes& b) { b[63] = 2; },  // Last Copied by the swapper
       [](PtySession& s) {
         s.Press("Enter");
         ASSERT_TRUE(s.WaitForText("Target File Name:")) << s.ScreenText();
         s.Press("Down").Press("Down").Press("Enter");  // On/Off Switch
         ASSERT_TRUE(s.WaitForText("On/Off Switch:       Off")) << s.ScreenText();
         s.Press("Esc");
         ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
           return !x.ContainsText("Target File Name:");
         })) << s.ScreenText();
         s.Press("End").Press("Enter");
         ASSERT_TRUE(s.WaitForText("Saving New Data. Are you sure?")) << s.ScreenText();
         s.Press("Enter");
       }},
      {"configuration", "FESTRA.INI", [](Bytes& b) { b[1] = 'P'; },  // "Pam Sysop"
       [](PtySession& s) {
         for (int i = 0; i < 7; ++i) s.Press("Down");
         s.Press("Enter");  // Graphic Support toggled
         s.Press("End").Press("Enter");
         ASSERT_TRUE(s.WaitForText("Saving New Data. Are you sure?")) << s.ScreenText();
         s.Press("Enter");
       }},
      {"holiday database", "FESTRA.DAT",
       [](Bytes& b) { b.insert(b.end(), b.begin(), b.begin() + 64); },  // one more holiday
       [](PtySession& s) {
         s.Press("Down").Press("Down").Press("Enter");  // Delete Holiday
         ASSERT_TRUE(s.WaitForText("Select Holiday To Delete")) << s.ScreenText();
         s.Press("Enter");
         ASSERT_TRUE(s.WaitForText("OK to delete New Year's Day?")) << s.ScreenText();
         s.Press("Up").Press("Enter");  // Yes
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    LayOutDataFiles(dir_);
    std::string why;
    auto s = StartIn(dir_, AreaNamed(c.area), why);
    ASSERT_TRUE(s) << why;
    Bytes theirs = ReadBytes(fs::path(dir_) / c.file);
    c.change(theirs);
    WriteBytes(fs::path(dir_) / c.file, theirs);
    c.edit(*s);
    WAIT_FOR_TEXT(*s, std::string(c.file) + " was changed elsewhere! Not saved, loaded again.");
    s->Press("Enter");
    ASSERT_TRUE(s->WaitFor([](const PtySession& x) {
      return !x.ContainsText("changed elsewhere");
    })) << s->ScreenText();
    EXPECT_EQ(ReadBytes(fs::path(dir_) / c.file), theirs);
    for (int i = 0; i < 3 && s->Running(); ++i) {
      s->Press("Esc");
      s->WaitQuiet(Millis{100});
    }
    EXPECT_EQ(s->WaitExit().code, 0);
    EXPECT_EQ(TemporaryFiles(dir_), std::vector<std::string>{});
  }
}

// Files unpacked from a DOS archive in upper case, or renamed in lower case:
// festra uses them and makes no second file of its own spelling beside them.
TEST_F(SharedFiles, FilesAreFoundInAnyLetterCase) {
  const std::vector<std::pair<const char*, const char*>> renames = {
      {"Printer.Nme", "PRINTER.NME"}, {"Printer.Cde", "PRINTER.CDE"}, {"fPrint.WIN", "FPRINT.WIN"},
      {"Printer.Dft", "PRINTER.DFT"}, {"FESTRA.INI", "festra.ini"},   {"FESTRA.SWP", "Festra.Swp"},
      {"FESTRA.DAT", "festra.dat"},
  };
  for (const auto& [from, to] : renames) fs::rename(fs::path(dir_) / from, fs::path(dir_) / to);
  const DirPicture before = PictureOf(dir_);
  std::string why;
  auto s = StartIn(dir_, AreaNamed("configuration"), why);
  ASSERT_TRUE(s) << why;
  WAIT_FOR_TEXT(*s, "Sam Sysop");  // festra.ini's
  s->Press("Esc");
  for (const char* name : {"swap database", "holiday database", "printer set-up"}) {
    const Area& area = AreaNamed(name);
    ASSERT_TRUE(InMainMenuOnly(*s, AreaNamed("configuration"))) << s->ScreenText();
    s->WaitQuiet(Millis{50});
    for (int i = 0; i < area.Downs; ++i) s->Press("Down");
    s->Press("Enter");
    WAIT_FOR_TEXT(*s, area.Open);
    s->WaitQuiet(Millis{50});
    s->Press("Esc");
    ASSERT_TRUE(InMainMenuOnly(*s, area)) << s->ScreenText();
    s->Press("Home");
  }
  s->Press("Esc");
  EXPECT_EQ(s->WaitExit().code, 0);
  EXPECT_EQ(NewFiles(before, PictureOf(dir_)), std::vector<std::string>{});
}

// The real save functions (the kill test's driver) as root on the BBS
// account's files, and as a sysop of the BBS group who may write the files
// but not their directory, each on the files themselves and through relative
// links from another directory: every file is saved, stays the account's, and
// every link stays a link.
TEST_F(SharedFiles, EverySaveKeepsOwnerModeAndWorksWithoutAWritableDirectory) {
  const fs::path data = fs::path(dir_) / "data";
  const fs::path sysop = fs::path(dir_) / "sysop";
  fs::create_directory(data);
  fs::create_directory(sysop);
  ::chmod(dir_.c_str(), 0755);
  ::chmod(data.c_str(), 0755);  // root's: the sysop may not write it
  ::chmod(sysop.c_str(), 0755);
  LayOutDataFiles(data);
  const testing::ReachableProgram driver(FESTRA_SAVE_DRIVER);
  struct Kind {
    const char* kind;
    const char* file;
  };
  const Kind kinds[] = {{"holidays", "FESTRA.DAT"},
                        {"config", "FESTRA.INI"},
                        {"swap", "FESTRA.SWP"},
                        {"printer", "Printer.Dft"}};
  for (const auto& [asSysop, linked] : {std::pair{false, false}, std::pair{true, false},
                                        std::pair{false, true}, std::pair{true, true}}) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(k.kind) + (asSysop ? " as the sysop" : " as root") +
                   (linked ? " through a link" : ""));
      const fs::path file = data / k.file;
      const fs::path link = sysop / k.file;
      if (linked && !fs::is_symlink(link)) fs::create_symlink(fs::path("../data") / k.file, link);
      const fs::path where = linked ? sysop : data;
      ::chown(file.c_str(), BbsUser, BbsGroup);
      ::chmod(file.c_str(), 0660);
      Bytes changed = ReadBytes(file);
      changed[5] ^= 0x21;
      const fs::path first = fs::path(dir_) / "first";
      const fs::path second = fs::path(dir_) / "second";
      WriteBytes(first, ReadBytes(file));
      WriteBytes(second, changed);
      ::chmod(first.c_str(), 0644);
      ::chmod(second.c_str(), 0644);
      const fs::path state = fs::path(dir_) / "state";
      fs::create_directories(state);
      ::chown(state.c_str(), BbsUser + 1, BbsGroup);
      const pid_t pid = ::fork();
      if (pid == 0) {
        // The sysop's save journals, where the data directory is not theirs to write.
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        if (asSysop &&
            (::setgroups(0, nullptr) != 0 || ::setgid(BbsGroup) != 0 || ::setuid(BbsUser + 1) != 0))
          ::_exit(99);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(driver.Path().c_str(), driver.Path().c_str(), k.kind, where.c_str(), first.c_str(),
                second.c_str(), "once", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      EXPECT_EQ(ReadBytes(file), changed);
      struct stat st;
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, BbsUser);
      EXPECT_EQ(st.st_gid, BbsGroup);
      EXPECT_EQ(st.st_mode & 07777, 0660u);
      EXPECT_EQ(fs::is_symlink(link), linked);
    }
  }
  EXPECT_EQ(TemporaryFiles(data.string()), std::vector<std::string>{});
  EXPECT_EQ(TemporaryFiles(sysop.string()), std::vector<std::string>{});
}

}  // namespace
}  // namespace festra::fault
