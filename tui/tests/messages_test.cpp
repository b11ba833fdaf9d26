#include "tui/messages.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_terminal.h"
#include "tui/screen.h"

namespace festra {
namespace {

using testing::FindText;
using testing::ResetUserInterface;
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

TEST(Messages, IoErrorTexts) {
  EXPECT_EQ(IoErrorText(2), "File Not Found!");
  EXPECT_EQ(IoErrorText(160), "Printer not responding. Please check!");
  EXPECT_EQ(IoErrorText(7), "#7 Error Occured!");
  EXPECT_EQ(IoErrorText(0), "# Error Occured!");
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
  ShowIoError(5, key);
  EXPECT_EQ(key, KeyEsc);
  ShowIoError(5, key);
  EXPECT_EQ(key, KeyEnter);
  ShowIoError(5, key);
  EXPECT_EQ(key, KeyMouse);
}

}  // namespace
}  // namespace festra
