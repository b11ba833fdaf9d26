#include "tui/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_terminal.h"
#include "tui/screen.h"
#include "tui/shared_file_messages.h"
#include "util/strings.h"

namespace festra {
namespace {

using testing::FindText;
using testing::ResetUserInterface;
using testing::RowText;
using testing::ScriptedTerminal;

TEST(Messages, ShortMessageBoxGeometry) {
  ResetUserInterface();
  ScriptedTerminal term;
  const ScreenBuffer before = Screen;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(25, 9), 0xC9);
    EXPECT_EQ(s.Char(55, 9), 0xBB);
    EXPECT_EQ(s.Char(25, 12), 0xC8);
    EXPECT_EQ(FindText(s, "0123456789"), std::make_pair(35, 10));
    EXPECT_EQ(s.Attr(27, 10), 0x0F);
    EXPECT_EQ(FindText(s, "press any key to continue"), std::make_pair(28, 11));
    EXPECT_EQ(s.Attr(27, 11), 0x78);
  });
  term.Key('x');
  ShowMessage("0123456789");
  EXPECT_EQ(term.MessageBeeps(), 1);
  EXPECT_EQ(Screen, before);
}

TEST(Messages, LongMessageBox) {
  ResetUserInterface();
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(9, 9), 0xC9);
    EXPECT_EQ(s.Char(71, 9), 0xBB);
  });
  term.LeftClick(1, 1);
  ShowMessage("Unable to get enough memory for target file menu options!");
}

// Over 71 characters the centred box would leave the screen: the widest box
// that keeps its shadow on it is used, and a text that still does not fit in
// its line is broken at a blank onto a second line.
TEST(Messages, TextsTooLongForTheCentredBoxStayOnTheScreen) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;  // as shown, rows 10 on
  } cases[] = {
      {std::string(72, 'a'), {std::string(72, 'a')}},
      {std::string(74, 'b'), {std::string(74, 'b')}},
      {std::string(40, 'c') + " " + std::string(39, 'd'),
       {std::string(40, 'c'), std::string(39, 'd')}},
      {std::string(90, 'e'), {std::string(74, 'e'), std::string(6, 'e')}},
  };
  for (const Case& c : cases) {
    ResetUserInterface();
    FillArea(1, 1, 80, 25, 0xB0, 0x07);
    const ScreenBuffer before = Screen;
    ScriptedTerminal term;
    const int bottom = 11 + static_cast<int>(c.lines.size());
    term.Check([&](const ScreenBuffer& s) {
      EXPECT_EQ(s.Char(1, 9), 0xC9);
      EXPECT_EQ(s.Char(78, 9), 0xBB);
      EXPECT_EQ(s.Char(78, bottom), 0xBC);
      EXPECT_EQ(s.Attr(80, bottom + 1), 0x08);  // the shadow reaches the last column
      EXPECT_EQ(s.Attr(79, 10), 0x08);
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(RowText(s, 10 + static_cast<int>(i), 3, 76), CenterText(c.lines[i], 74))
            << c.text.size();
      }
      EXPECT_NE(RowText(s, bottom - 1, 3, 76).find("press any key to continue"), std::string::npos);
    });
    term.Key(KeyEnter);
    ShowMessage(c.text);
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Screen, before);
  }
}

TEST(Messages, IoErrorTexts) {
  EXPECT_EQ(IoErrorText(IoError{2}), "File Not Found!");
  EXPECT_EQ(IoErrorText(IoError{160}), "Printer not responding. Please check!");
  EXPECT_EQ(IoErrorText(IoError{7}), "#7 Error Occured!");
  EXPECT_EQ(IoErrorText(IoError{0}), "# Error Occured!");
}

TEST(Messages, IoErrorBoxHandsBackTheKey) {
  ResetUserInterface();
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(18, 10), 0xC9);
    EXPECT_EQ(s.Char(63, 13), 0xBC);
    EXPECT_NE(FindText(s, "press any key to continue - esc to abort").first, 0);
  });
  term.Key(KeyEsc).Key(KeyEnter).LeftClick(2, 2);
  KeyCode key = 0xFFFF;
  ShowIoError(IoError{5}, key);
  EXPECT_EQ(key, KeyEsc);
  ShowIoError(IoError{5}, key);
  EXPECT_EQ(key, KeyEnter);
  ShowIoError(IoError{5}, key);
  EXPECT_EQ(key, KeyMouse);
}

// The message box shows the first 80 characters of a text: every notice of a
// save, for the longest data file name, a user name of a dozen characters and
// the longest name of another program's kept content, is shown whole.
TEST(Messages, EverySaveNoticeFitsTheMessageBox) {
  using Kind = SaveNotice::Kind;
  for (const Kind kind :
       {Kind::Finished, Kind::NotFinished, Kind::ChangedSince, Kind::ChangedDuringSave,
        Kind::Untrusted, Kind::JournalDamaged, Kind::NoJournal, Kind::FinishedNextOpen}) {
    for (const char* kept : {"", "Printer.Dft.other-99"}) {
      const std::string text = SaveNoticeText({kind, "Printer.Dft", kept, "sysop-samuel"});
      EXPECT_LE(text.size(), 80u) << text;
    }
  }
}
}  // namespace
}  // namespace festra
