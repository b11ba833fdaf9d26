#include "config/dialogs/config_editor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "config/config_file.h"
#include "platform/files/dos_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_terminal.h"
#include "tui/colour_scheme.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "util/memory.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using testing::AttrSpan;
using testing::FindText;
using testing::RowText;
using testing::ScriptedTerminal;
using testing::Shows;

// Drives the configuration menu, keeping track of the row under the bar, which
// the menu keeps from one choice to the next.
class MenuScript {
 public:
  explicit MenuScript(ScriptedTerminal& term) : term_(term), bar_(term) {}
  MenuScript& Choose(int row) {
    bar_.Pick(row);
    return *this;
  }
  // An edit box: the keys typed, then Enter.
  MenuScript& Edit(int row, const std::string& typed) {
    Choose(row);
    term_.Type(typed).Key(KeyEnter);
    return *this;
  }
  MenuScript& Answer(bool yes) {
    term_.Type(yes ? "y" : "n").Key(KeyEnter);
    return *this;
  }
  MenuScript& Expect(const std::string& text) {
    term_.Check([text](const ScreenBuffer& s) { EXPECT_TRUE(Shows(s, text)) << text; });
    return *this;
  }
  MenuScript& Esc() {
    term_.Key(KeyEsc);
    return *this;
  }
  void BarBackOnTop() { bar_.Reset(); }

 private:
  ScriptedTerminal& term_;
  testing::Bar bar_;
};

class ConfigEditorTest : public testing::InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    testing::ResetUserInterface();
    LoadConfig();
    Config.SysopName = "Ann";
    Config.BbsName = "Board";
    Config.BbsPackage = 2;
    ASSERT_EQ(SaveConfig().Error, DosOk);
    onDisk_ = Config;
  }
  static ConfigRecord OnDisk() {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(ReadFileBytes(ConfigFileName, bytes), DosOk);
    bytes.resize(ConfigRecordSize);
    return DecodeConfigRecord(std::span<const std::uint8_t, ConfigRecordSize>(bytes));
  }
  ConfigRecord onDisk_;
};

TEST_F(ConfigEditorTest, MenuShowsEverySetting) {
  Config.SourcePath = "D:\\HOLIDAY\\SCREENS\\";  // the longest row: 19 + 19
  Config.ArchiveFile = "HOLISCRN.ZIP";
  Config.GraphicSupport = 1;
  Config.BbsPackage = 4;
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_TRUE(Shows(s, "Configure FESTRA.INI"));
    const auto [col, row] = FindText(s, "Sysop Name:        Ann");
    ASSERT_NE(col, 0);
    const char* const rows[] = {
        "Sysop Name:        Ann",
        "BBS Name:          Board",
        "Source Path:       D:\\HOLIDAY\\SCREENS\\",
        "Archive File:      HOLISCRN.ZIP",
        "ASCII Screen:      BBS",
        "ANSI Screen:       SCR",
        "Graphic Screen:    RIP",
        "Graphic Support:   Yes",
        "Clear Screen Type: ANSI Normal    ←[2J",
    };
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(FindText(s, rows[i]), std::make_pair(col, row + i)) << rows[i];
    }
    std::string line;
    for (int i = 0; i < 38; ++i) line += "─";
    EXPECT_EQ(RowText(s, row + 9, col, col + 37), line);
    EXPECT_NE(s.Char(col + 38, row + 9), 0xC4);
    EXPECT_EQ(RowText(s, row + 10, col, col + 37),
              std::string(16, ' ') + "CANCEL" + std::string(16, ' '));
    EXPECT_EQ(RowText(s, row + 11, col, col + 37),
              std::string(18, ' ') + "OK" + std::string(18, ' '));
  });
  // The separator does nothing and is no change: Esc then leaves at once.
  term.Keys({KeyEnd, KeyUp, KeyUp, KeyEnter}).Check([](const ScreenBuffer& s) {
    EXPECT_TRUE(Shows(s, "Configure FESTRA.INI"));
  });
  term.Key(KeyEsc);
  EditConfiguration();
  EXPECT_EQ(MenuMaxRows, 13);
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(ConfigEditorTest, EscInAnEditBoxStillCountsAsAChange) {
  ScriptedTerminal term;
  MenuScript menu(term);
  menu.Choose(RowSysopName).Expect("Enter Sysop Name").Esc();
  menu.Choose(RowCancel).Expect("Exit Without Saving. Are you sure?").Answer(false);
  // No: the bar goes back to the first row.
  menu.BarBackOnTop();
  menu.Edit(RowBbsName, "Other").Expect("BBS Name:          Other");
  menu.Choose(RowCancel).Answer(true);
  EditConfiguration();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(Config, onDisk_);
  EXPECT_EQ(OnDisk(), onDisk_);
}

TEST_F(ConfigEditorTest, EditBoxesCleanUpWhatWasTyped) {
  struct Case {
    int Row;
    std::string Typed;
    std::string ConfigRecord::*Field;
    std::string Stored;
    int BoxLeft, BoxRight;  // columns of the box; the prompt and field start at BoxLeft + 3
    int FieldWidth;
  };
  const Case cases[] = {
      {RowSysopName, "ann b. sysop", &ConfigRecord::SysopName, "ann b. sysop", 21, 57, 30},
      {RowBbsName, " the board ", &ConfigRecord::BbsName, "the board", 21, 57, 30},
      {RowSourcePath, "c:\\bbs\\screens", &ConfigRecord::SourcePath, "C:\\BBS\\SCREENS\\", 11, 67,
       49},
      {RowSourcePath, " ", &ConfigRecord::SourcePath, "\\", 11, 67, 49},
      {RowSourcePath, std::string(49, 'p'), &ConfigRecord::SourcePath, std::string(49, 'P') + "\\",
       11, 67, 49},
      {RowSourcePath, "d:\\x\\", &ConfigRecord::SourcePath, "D:\\X\\", 11, 67, 49},
      {RowArchiveFile, "x.zip", &ConfigRecord::ArchiveFile, "X.ZIP", 25, 53, 12},
      {RowArchiveFile, "a b\\c/d.zip", &ConfigRecord::ArchiveFile, "ABCD.ZIP", 25, 53, 12},
      {RowAsciiScreen, "b s", &ConfigRecord::AsciiFileType, "BS", 21, 57, 3},
      {RowAnsiScreen, ".an", &ConfigRecord::AnsiFileType, "AN", 22, 57, 3},
      {RowGraphicScreen, "r/p", &ConfigRecord::GraphicFileType, "RP", 20, 58, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    testing::ResetUserInterface();
    Config = onDisk_;
    ScriptedTerminal term;
    MenuScript menu(term);
    menu.Choose(c.Row);
    term.Check([&c](const ScreenBuffer& s) {
      EXPECT_EQ(FindText(s, "Enter "), std::make_pair(c.BoxLeft + 3, 7));
      EXPECT_EQ(AttrSpan(s, 6, ColourScheme.DialogText), std::make_pair(c.BoxLeft, c.BoxRight));
      EXPECT_EQ(AttrSpan(s, 9, ColourScheme.DialogText), std::make_pair(c.BoxLeft, c.BoxRight));
      EXPECT_EQ(AttrSpan(s, 8, ColourScheme.InputField),
                std::make_pair(c.BoxLeft + 3, c.BoxLeft + 2 + c.FieldWidth));
    });
    term.Type(c.Typed).Key(KeyEnter);
    menu.Choose(RowOk).Answer(true);
    EditConfiguration();
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Config.*c.Field, c.Stored);
    EXPECT_EQ(OnDisk().*c.Field, c.Stored);
  }
}

TEST_F(ConfigEditorTest, NewFileShowsDisabledAndSavesPackageOne) {
  Config.BbsPackage = 0;
  ScriptedTerminal term;
  MenuScript menu(term);
  menu.Expect("Clear Screen Type: Disabled").Choose(RowClearScreenType);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_TRUE(Shows(s, "Choose BBS Package"));
    // The bar starts on "Disabled", entry 1.
    const auto [col, row] = FindText(s, "Disabled");
    EXPECT_EQ(s.Attr(col, row), ColourScheme.MenuBar);
    EXPECT_TRUE(Shows(s, "ANSI Normal    ←[2J"));
    EXPECT_TRUE(Shows(s, "RBBS           {CS"));
  });
  term.Key(KeyEnter);
  menu.Choose(RowOk).Expect("Saving New Data. Are you sure?").Answer(true);
  EditConfiguration();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(OnDisk().BbsPackage, 1);
}

TEST_F(ConfigEditorTest, PackageMenuSetsOrKeepsThePackage) {
  ScriptedTerminal term;
  MenuScript menu(term);
  menu.Choose(RowClearScreenType);
  term.Keys({KeyDown, KeyDown, KeyEnter});  // from Wildcat! (2) to ANSI Normal (4)
  menu.Expect("Clear Screen Type: ANSI Normal    ←[2J").Choose(RowClearScreenType);
  term.Keys({KeyDown, KeyEsc});
  menu.Expect("Clear Screen Type: ANSI Normal    ←[2J").Choose(RowOk).Answer(true);
  EditConfiguration();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(OnDisk().BbsPackage, 4);
}

TEST_F(ConfigEditorTest, GraphicSupportToggles) {
  Config.GraphicSupport = 7;  // only a foreign file holds this
  ScriptedTerminal term;
  MenuScript menu(term);
  menu.Expect("Graphic Support:   Unknown (7)").Choose(RowGraphicSupport);
  menu.Expect("Graphic Support:   No").Choose(RowGraphicSupport);
  menu.Expect("Graphic Support:   Yes").Choose(RowGraphicSupport);
  // Back to No, but a change all the same.
  menu.Expect("Graphic Support:   No")
      .Choose(RowCancel)
      .Expect("Exit Without Saving. Are you sure?")
      .Answer(true);
  EditConfiguration();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(Config.GraphicSupport, 7);
}

TEST_F(ConfigEditorTest, OkAsksBeforeSaving) {
  struct Case {
    const char* What;
    std::vector<std::uint16_t> Keys;
    bool Saved;
  };
  const Case cases[] = {
      {"Yes", {'y', KeyEnter}, true},
      {"Esc takes the preselected Yes", {KeyEsc}, true},
      {"No puts the old values back", {'n', KeyEnter}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    testing::ResetUserInterface();
    Config = onDisk_;
    ASSERT_EQ(SaveConfig().Error, DosOk);
    ScriptedTerminal term;
    MenuScript menu(term);
    menu.Edit(RowSysopName, "Bob").Choose(RowOk).Expect("Saving New Data. Are you sure?");
    for (auto key : c.Keys) term.Key(key);
    EditConfiguration();
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Config.SysopName, c.Saved ? "Bob" : "Ann");
    EXPECT_EQ(OnDisk().SysopName, c.Saved ? "Bob" : "Ann");
  }
}

// The file part gives a failed save back; the editor shows it, and the file
// on disk stays as it was. Run in a child whose file-size limit fails the write.
TEST_F(ConfigEditorTest, AFailedSaveIsShown) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool shown = false;
    {
      ScriptedTerminal term;
      MenuScript menu(term);
      menu.Edit(RowSysopName, "Bob").Choose(RowOk).Answer(true);
      term.Check([&](const ScreenBuffer& s) { shown = Shows(s, IoErrorText(DosDiskWriteError)); })
          .Key(KeyEnter);
      EditConfiguration();
      shown = shown && term.ScriptDone();
    }
    ::_exit(shown && Config.SysopName == "Bob" ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(OnDisk().SysopName, "Ann");
}

TEST_F(ConfigEditorTest, LeavingUnchangedWritesNothing) {
  fs::remove(ConfigFileName);
  for (int row : {int{RowOk}, int{RowCancel}, 0}) {
    ScriptedTerminal term;
    MenuScript menu(term);
    if (row == 0) {
      menu.Esc();
    } else {
      menu.Choose(row);
    }
    EditConfiguration();
    EXPECT_TRUE(term.ScriptDone());
  }
  EXPECT_FALSE(fs::exists(ConfigFileName));
}

TEST_F(ConfigEditorTest, EscKeepsTheEditsForTheNextOpeningAndSave) {
  {
    ScriptedTerminal term;
    MenuScript menu(term);
    menu.Edit(RowSysopName, "Bob").Esc().Expect("Exiting Without Saving. Are you sure?");
    menu.Answer(false).Esc().Answer(true);
    EditConfiguration();
    EXPECT_TRUE(term.ScriptDone());
  }
  EXPECT_EQ(Config.SysopName, "Bob");
  EXPECT_EQ(OnDisk(), onDisk_);
  {
    ScriptedTerminal term;
    MenuScript menu(term);
    menu.Expect("Sysop Name:        Bob").Edit(RowBbsName, "Other").Choose(RowOk).Answer(true);
    EditConfiguration();
    EXPECT_TRUE(term.ScriptDone());
  }
  EXPECT_EQ(OnDisk().SysopName, "Bob");
  EXPECT_EQ(OnDisk().BbsName, "Other");
}

TEST_F(ConfigEditorTest, NoMemoryForTheMenus) {
  struct Case {
    int Skip;
    const char* Message;
  };
  const Case cases[] = {
      {0, "Unable to get enough memory for configuration menu!"},
      {1, "Not enough memory for BBS Type menu!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    testing::ResetUserInterface();
    Config = onDisk_;
    ScriptedTerminal term;
    MenuScript menu(term);
    if (c.Skip > 0) menu.Choose(RowClearScreenType);
    menu.Expect(c.Message);
    term.Key(KeyEnter);
    if (c.Skip > 0) menu.Esc().Answer(true);
    FailAllocationAfter(c.Skip);
    EditConfiguration();
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Config, onDisk_);
  }
}

}  // namespace
}  // namespace festra
