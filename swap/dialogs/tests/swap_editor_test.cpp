#include "swap/dialogs/swap_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_exists.h"
#include "swap/swap_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_terminal.h"
#include "tui/colour_scheme.h"
#include "tui/pick_menu.h"
#include "util/memory.h"

namespace festra {
namespace {

using testing::AttrSpan;
using testing::FindText;
using testing::ResetUserInterface;
using testing::ScriptedTerminal;
using testing::Shows;

auto Showing(const std::string& text) {
  return [text](const ScreenBuffer& screen) { EXPECT_TRUE(Shows(screen, text)) << text; };
}

auto NotShowing(const std::string& text) {
  return [text](const ScreenBuffer& screen) { EXPECT_FALSE(Shows(screen, text)) << text; };
}

std::string Line(int width) {
  std::string line;
  for (int i = 0; i < width; ++i) line += "\u2500";
  return line;
}

class SwapEditorTest : public testing::InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    Restart();
  }
  // A fresh user interface and script for another run of the dialog.
  void Restart() {
    term_.reset();
    ResetUserInterface();
    term_ = std::make_unique<ScriptedTerminal>();
  }
  void TearDown() override {
    term_.reset();
    ClearAllocationFailure();
    InScratchDir::TearDown();
  }

  // Writes a file to start from and remembers it, to tell later whether it was written.
  void StartWith(const SwapDatabase& db) {
    SaveSwapFile(db);
    ASSERT_FALSE(ReadFileBytes(SwapFileName, before_));
    before_ino_ = Inode();
  }
  std::unique_ptr<SwapDatabase> Saved() const {
    auto db = std::make_unique<SwapDatabase>();
    LoadSwapFile(*db);
    return db;
  }
  bool Rewritten() const {
    std::vector<std::uint8_t> now;
    EXPECT_FALSE(ReadFileBytes(SwapFileName, now));
    return Inode() != before_ino_ || now != before_;
  }
  static ino_t Inode() {
    struct stat st {};
    ::stat(SwapFileName, &st);
    return st.st_ino;
  }
  // Runs the dialog and requires that it used up its script.
  void Run() {
    EditSwapDatabase();
    EXPECT_TRUE(term_->ScriptDone()) << term_->Remaining() << " steps left";
  }

  // Script pieces. The bar of each menu starts on its first item.
  ScriptedTerminal& T() { return *term_; }
  void Downs(int count) {
    for (int i = 0; i < count; ++i) T().Key(KeyDown);
  }
  void OpenTarget(int n) {
    Downs(n - 1);
    T().Key(KeyEnter);
  }
  // In a target menu whose bar is on row 1.
  void ChooseRow(int row) {
    Downs(row - 1);
    T().Key(KeyEnter);
  }
  // Back to the top menu with the bar on a target file, then OK.
  void LeaveTargetThenOk() { T().Key(KeyEsc).Key(KeyEnd).Key(KeyEnter); }
  void ConfirmSave() { T().Check(Showing("Saving New Data. Are you sure?")).Key(KeyEnter); }

  std::unique_ptr<ScriptedTerminal> term_;
  std::vector<std::uint8_t> before_;
  ino_t before_ino_ = 0;
};

TEST_F(SwapEditorTest, MenusShowTheirRows) {
  auto start = std::make_unique<SwapDatabase>();
  start->Target(2).TargetName = "WELCOME";
  start->Target(2).TargetPath = "C:\\BBS\\";
  start->Target(2).SwapScreens[0] = "XMAS.ANS";
  StartWith(*start);
  T().Check(Showing("Target File #1")).Key(KeyEnd).Check([](const ScreenBuffer& s) {
    const auto [col, row] = FindText(s, "Target File #20");
    ASSERT_NE(col, 0);
    // "Target File #20" centred in 21 columns.
    EXPECT_EQ(FindText(s, Line(21)), std::make_pair(col - 3, row + 1));
    EXPECT_TRUE(Shows(s, "CANCEL"));
    EXPECT_EQ(FindText(s, "OK").second, row + 3);
  });
  T().Key(KeyHome).Key(KeyDown).Key(KeyEnter).Check([](const ScreenBuffer& s) {
    EXPECT_TRUE(Shows(s, "Target File #2"));
    const auto [col, row] = FindText(s, "Target File Name:    WELCOME");
    ASSERT_NE(col, 0);
    // Items 1 to 7 are at most 28 long: the separator and DONE take that width.
    const char* const rows[] = {
        "Target File Name:    WELCOME", "Target File Path:    C:\\BBS\\",
        "On/Off Switch:       Off",     "Flagged for Holiday: Off",
        "Sequence Type:       Random",  "Last Copied:                ",
        "Swap Screens:        (more)",  nullptr,
        "            DONE            ",
    };
    for (int i = 0; i < 9; ++i) {
      std::string expected = rows[i] ? rows[i] : Line(28);
      if (rows[i]) expected.resize(28, ' ');
      EXPECT_EQ(testing::RowText(s, row + i, col, col + 27), expected) << i;
    }
  });
  // Enter on the separator does nothing, DONE leaves: neither is a change.
  Downs(7);
  T().Key(KeyEnter).Check(Showing("Target File Name:")).Key(KeyDown).Key(KeyEnter);
  T().Check(NotShowing("Target File Name:")).Key(KeyEnter);
  Downs(6);
  T().Key(KeyEnter).Check([](const ScreenBuffer& s) {
    EXPECT_TRUE(Shows(s, "<ESC> to Exit or select OK"));
    const auto [col, row] = FindText(s, "1. XMAS.ANS");
    EXPECT_EQ(row, 9);  // the list's box has its top on row 6
    EXPECT_TRUE(Shows(s, "2.                         "));
  });
  T().Key(KeyEnd).Check([](const ScreenBuffer& s) {
    const auto [col, row] = FindText(s, "100.");
    ASSERT_NE(col, 0);
    EXPECT_EQ(testing::RowText(s, row + 1, col, col + 25), Line(26));
    EXPECT_EQ(testing::RowText(s, row + 2, col, col + 25),
              std::string(12, ' ') + "OK" + std::string(12, ' '));
  });
  T().Key(KeyEsc).Key(KeyEsc).Key(KeyEsc).Check(Showing("Exiting Without Saving. Are you sure?"));
  T().Key(KeyUp).Key(KeyEnter);
  Run();
  EXPECT_FALSE(Rewritten());
}

TEST_F(SwapEditorTest, EditBoxesSitCentred) {
  const struct {
    int row;  // of the target menu
    const char* prompt;
    int left, right;  // the box's columns; prompt and field start at left + 3
    int fieldWidth;
  } cases[] = {
      {1, "Enter Target File Name", 26, 53, 8},
      {2, "Enter Target File Path", 12, 67, 50},
      {6, "Enter Last File Copied", 26, 53, 2},
      {7, "Enter Swap Screen Name", 26, 53, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    Restart();
    OpenTarget(1);
    ChooseRow(c.row);
    if (c.row == 7) T().Key(KeyEnter);  // the first slot of the list
    T().Check([&c](const ScreenBuffer& s) {
      EXPECT_EQ(FindText(s, c.prompt), std::make_pair(c.left + 3, 7));
      EXPECT_EQ(AttrSpan(s, 6, ColourScheme.DialogText), std::make_pair(c.left, c.right));
      EXPECT_EQ(AttrSpan(s, 9, ColourScheme.DialogText), std::make_pair(c.left, c.right));
      EXPECT_EQ(AttrSpan(s, 8, ColourScheme.InputField),
                std::make_pair(c.left + 3, c.left + 2 + c.fieldWidth));
    });
    T().Key(KeyEsc);
    if (c.row == 7) T().Key(KeyEsc);
    T().Key(KeyEsc).Key(KeyEsc).Key(KeyUp).Key(KeyEnter);
    Run();
  }
}

TEST_F(SwapEditorTest, MissingFileIsCreatedEvenWithoutSaving) {
  T().Check(Showing("Edit Target File Data")).Key(KeyEsc);
  Run();
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(ReadFileBytes(SwapFileName, bytes), DosOk);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(SwapDatabaseSize, 0));
  EXPECT_EQ(MenuMaxRows, 13);
}

TEST_F(SwapEditorTest, VisitingATargetWithoutChoosingARowChangesNothing) {
  StartWith(SwapDatabase{});
  // Leave the target with Esc, then try OK, CANCEL and Esc: each leaves at
  // once, so no question waits for a key the script does not hold.
  for (const auto& leave :
       {std::vector<KeyCode>{KeyEnd, KeyEnter}, std::vector<KeyCode>{KeyEnd, KeyUp, KeyEnter},
        std::vector<KeyCode>{KeyEsc}}) {
    Restart();
    OpenTarget(3);
    T().Check(Showing("Target File #3")).Key(KeyEsc);
    for (const auto key : leave) T().Key(key);
    Run();
    EXPECT_FALSE(Rewritten());
  }
}

TEST_F(SwapEditorTest, ToggleTwiceStillAsksAndSaves) {
  StartWith(SwapDatabase{});
  OpenTarget(1);
  ChooseRow(3);
  T().Check(Showing("On/Off Switch:       On")).Key(KeyEnter);
  T().Check(Showing("On/Off Switch:       Off"));
  LeaveTargetThenOk();
  ConfirmSave();
  Run();
  EXPECT_TRUE(Rewritten());
  EXPECT_EQ(*Saved(), SwapDatabase{});
}

TEST_F(SwapEditorTest, SwitchRowsToggleTheirOwnByte) {
  StartWith(SwapDatabase{});
  OpenTarget(2);
  ChooseRow(4);
  T().Check(Showing("Flagged for Holiday: On")).Check(Showing("On/Off Switch:       Off"));
  T().Key(KeyDown).Key(KeyEnter).Check(Showing("Sequence Type:       Sequential"));
  LeaveTargetThenOk();
  ConfirmSave();
  Run();
  const auto db = Saved();
  EXPECT_EQ(db->Target(2).OnOffSwitch, 0);
  EXPECT_EQ(db->Target(2).FlaggedForHoliday, 1);
  EXPECT_EQ(db->Target(2).SequenceType, SequenceSequential);
}

TEST_F(SwapEditorTest, TypedNamesAndPathsAreCleaned) {
  const std::string fifty = "C:\\" + std::string(47, 'A');
  const struct {
    int row;
    std::string typed;
    std::string name;
    std::string path;
  } cases[] = {
      {1, "my fi.le", "MYFILE", "D:\\OLD\\"},
      {1, "a\\b/c", "ABC", "D:\\OLD\\"},
      {2, "c:\\ bbs \\ text", "OLD", "C:\\BBS\\TEXT\\"},
      {2, "c:\\bbs\\", "OLD", "C:\\BBS\\"},
      {2, " ", "OLD", ""},  // a blank replaces the old path: empty stays empty
      {2, fifty, "OLD", fifty},
  };
  for (const auto& c : cases) {
    auto start = std::make_unique<SwapDatabase>();
    start->Target(1).TargetName = "OLD";
    start->Target(1).TargetPath = "D:\\OLD\\";
    StartWith(*start);
    Restart();
    OpenTarget(1);
    ChooseRow(c.row);
    T().Check(Showing(c.row == 1 ? "Enter Target File Name" : "Enter Target File Path"))
        .Type(c.typed)
        .Key(KeyEnter);
    LeaveTargetThenOk();
    ConfirmSave();
    Run();
    const auto db = Saved();
    EXPECT_EQ(db->Target(1).TargetName, c.name) << c.typed;
    EXPECT_EQ(db->Target(1).TargetPath, c.path) << c.typed;
  }
}

TEST_F(SwapEditorTest, LastCopiedIsAskedUntilOneToTwenty) {
  const struct {
    const char* what;
    std::vector<std::string> entered;  // each ended with Enter
    bool escAtEnd;
    std::uint8_t stored;
  } cases[] = {
      {"0 and 21 refused, 20 taken", {"0", "21", "20"}, false, 20},
      {"1 taken", {"1"}, false, 1},
      {"Esc in the first edit", {}, true, 5},
      {"Esc after a refused 21", {"21"}, true, 21},
  };
  for (const auto& c : cases) {
    auto start = std::make_unique<SwapDatabase>();
    start->Target(4).LastCopied = 5;
    StartWith(*start);
    Restart();
    OpenTarget(4);
    ChooseRow(6);
    for (const auto& value : c.entered) {
      T().Check(Showing("Enter Last File Copied")).Type(value).Key(KeyEnter);
    }
    if (c.escAtEnd) T().Check(Showing("Enter Last File Copied")).Type("9").Key(KeyEsc);
    T().Check(NotShowing("Enter Last File Copied"));
    LeaveTargetThenOk();
    ConfirmSave();
    Run();
    EXPECT_EQ(Saved()->Target(4).LastCopied, c.stored) << c.what;
  }
}

TEST_F(SwapEditorTest, SwapScreensCloseUpWhenTheListIsLeft) {
  StartWith(SwapDatabase{});
  OpenTarget(1);
  ChooseRow(7);
  T().Check(Showing("<ESC> to Exit or select OK"));
  T().Key(KeyEnter).Check(Showing("Enter Swap Screen Name")).Type("a b\\c/1.ans").Key(KeyEnter);
  T().Check(Showing("1. ABC1.ANS"));
  Downs(2);
  T().Key(KeyEnter).Type("three").Key(KeyEnter);
  Downs(2);
  T().Key(KeyEnter).Type("five").Key(KeyEnter);
  T().Check(Showing("5. FIVE")).Key(KeyEsc);
  // The bar is still on the swap screen row: look at the list again.
  T().Key(KeyEnter).Check(Showing("2. THREE")).Check(Showing("3. FIVE")).Check(NotShowing("5. F"));
  T().Key(KeyEnd).Key(KeyEnter);  // OK
  LeaveTargetThenOk();
  ConfirmSave();
  Run();
  const auto db = Saved();
  EXPECT_EQ(db->Target(1).SwapScreens[0], "ABC1.ANS");
  EXPECT_EQ(db->Target(1).SwapScreens[1], "THREE");
  EXPECT_EQ(db->Target(1).SwapScreens[2], "FIVE");
  EXPECT_EQ(db->Target(1).SwapScreens[3], "");
  EXPECT_EQ(db->Target(1).SwapScreens[4], "");
}

TEST_F(SwapEditorTest, SaveQuestionAnswers) {
  const struct {
    const char* what;
    std::vector<KeyCode> answer;
    bool saved;
  } cases[] = {
      {"Yes", {KeyEnter}, true},
      {"Esc counts as Yes", {KeyEsc}, true},
      {"No", {KeyDown, KeyEnter}, false},
  };
  for (const auto& c : cases) {
    StartWith(SwapDatabase{});
    Restart();
    OpenTarget(1);
    ChooseRow(1);
    T().Type("new").Key(KeyEnter);
    LeaveTargetThenOk();
    T().Check(Showing("Saving New Data. Are you sure?"));
    for (const auto key : c.answer) T().Key(key);
    Run();
    EXPECT_EQ(Rewritten(), c.saved) << c.what;
    EXPECT_EQ(Saved()->Target(1).TargetName, c.saved ? "NEW" : "") << c.what;
  }
}

TEST_F(SwapEditorTest, CancelAndEscAskBeforeLeavingUnsaved) {
  StartWith(SwapDatabase{});
  OpenTarget(2);
  ChooseRow(1);
  T().Type("gone").Key(KeyEnter).Key(KeyEsc);
  // CANCEL, No: stays, with the bar back on the first item.
  T().Key(KeyEnd).Key(KeyUp).Key(KeyEnter);
  T().Check(Showing("Exit Without Saving. Are you sure?")).Key(KeyEnter);
  // Esc, No: stays.
  T().Key(KeyEsc).Check(Showing("Exiting Without Saving. Are you sure?")).Key(KeyEnter);
  // The bar is on target 1 now: opening it shows target 1.
  T().Key(KeyEnter)
      .Check(Showing("Target File #1"))
      .Check(Showing("Target File Name:"))
      .Key(KeyEsc);
  // CANCEL, Yes.
  T().Key(KeyEnd).Key(KeyUp).Key(KeyEnter);
  T().Check(Showing("Exit Without Saving. Are you sure?")).Key(KeyUp).Key(KeyEnter);
  Run();
  EXPECT_FALSE(Rewritten());
}

TEST_F(SwapEditorTest, EscYesLeavesWithoutWriting) {
  StartWith(SwapDatabase{});
  OpenTarget(1);
  ChooseRow(3);
  T().Key(KeyEsc).Key(KeyEsc);
  T().Check(Showing("Exiting Without Saving. Are you sure?")).Key(KeyUp).Key(KeyEnter);
  Run();
  EXPECT_FALSE(Rewritten());
}

TEST_F(SwapEditorTest, ValuesThisProgramNeverWritesAreShownSafely) {
  std::vector<std::uint8_t> bytes(SwapDatabaseSize, 0);
  for (std::size_t i = 0; i < 100; ++i) bytes[i] = static_cast<std::uint8_t>('A' + i % 26);
  bytes[0] = 200;  // name length past its 8 characters
  bytes[9] = 255;  // path length past its 50
  bytes[60] = 0;
  bytes[61] = 2;   // OnOffSwitch
  bytes[62] = 7;   // SequenceType
  bytes[63] = 99;  // LastCopied
  bytes[64] = 40;  // swap screen 1 past its 12; slot 2's length is 'Z' (90)
  ASSERT_EQ(ReplaceFileContents(SwapFileName, bytes, false), DosOk);
  OpenTarget(1);
  T().Check(Showing("Target File Name:    BCDEFGHI"))
      .Check(NotShowing("Target File Name:    BCDEFGHIJ"))
      .Check(Showing("Target File Path:    KLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH"))
      .Check(Showing("On/Off Switch:       2"))
      .Check(Showing("Sequence Type:       7"))
      .Check(Showing("Last Copied:         99"));
  ChooseRow(3);
  T().Check(Showing("On/Off Switch:       Off"));
  Downs(4);
  T().Key(KeyEnter)
      .Check(Showing("1. NOPQRSTUVWXY"))
      .Check(NotShowing("1. NOPQRSTUVWXYZ"))
      .Check(Showing("2. ABCDEFGHIJKL"))
      .Check(NotShowing("2. ABCDEFGHIJKLM"));
  T().Key(KeyEsc).Key(KeyEsc).Key(KeyEsc).Key(KeyUp).Key(KeyEnter);
  Run();
}

TEST_F(SwapEditorTest, EachLevelReportsMissingMemory) {
  const struct {
    int skip;  // reservations that succeed before the one that fails
    const char* message;
    std::vector<KeyCode> before;  // keys that reach the level
    bool fileCreated;
  } cases[] = {
      {0, "Unable to get enough memory for swap data!", {}, false},
      {1, "Unable to get enough memory for old swap data!", {}, false},
      {2, "Unable to get enough memory for swap file menu options!", {}, true},
      {3, "Unable to get enough memory for target file menu options!", {KeyEnter}, true},
      {4,
       "Unable to get enough memory for swap screen name menu!",
       {KeyEnter, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyEnter},
       true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(SwapFileName);
    Restart();
    FailAllocationAfter(c.skip);
    for (const auto key : c.before) T().Key(key);
    T().Check(Showing(c.message)).Key(' ');
    // What remains open is left with Esc; a choice of a row counts as a change.
    if (c.skip == 3) T().Key(KeyEsc);
    if (c.skip == 4) {
      T().Key(KeyEsc).Key(KeyEsc).Check(Showing("Exiting Without Saving. Are you sure?"));
      T().Key(KeyUp).Key(KeyEnter);
    }
    Run();
    EXPECT_EQ(FileExists(SwapFileName), c.fileCreated) << c.message;
  }
}

}  // namespace
}  // namespace festra
