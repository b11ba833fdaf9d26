#include "tui/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_terminal.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace festra {
namespace {

using testing::ResetUserInterface;
using testing::RowText;
using testing::ScriptedTerminal;

constexpr int Col = 10, Row = 8;
constexpr std::uint8_t Attr = 0x1F;

struct Case {
  const char* what;
  std::string start;
  int width;
  std::vector<std::uint16_t> keys;
  std::string stored;
  int beeps = 0;
};

// Edits `value` with the keys of `c`; gives the ending key.
template <class T>
KeyCode Edit(T& value, int width, const std::vector<std::uint16_t>& keys, ScriptedTerminal& term,
             bool forceUpper = false) {
  for (auto k : keys) term.Key(k);
  const KeyCode key = EditField(
      &value, {.Col = Col, .Row = Row, .Width = width, .ForceUpper = forceUpper, .Attr = Attr});
  EXPECT_TRUE(term.ScriptDone());
  return key;
}

TEST(EditField, TextEditing) {
  const Case cases[] = {
      {"a first character replaces the value", "BBS", 12, {'X', KeyEnter}, "X"},
      {"End then typing appends", "BBS", 12, {KeyEnd, 'X', KeyEnter}, "BBSX"},
      {"Home, Ins, typing inserts", "BBS", 12, {KeyHome, KeyIns, 'X', KeyEnter}, "XBBS"},
      {"a cursor key first keeps the value", "BBS", 12, {KeyRight, 'X', KeyEnter}, "BXS"},
      {"Esc keeps the value", "BBS", 12, {'X', 'Y', KeyEsc}, "BBS"},
      {"Ctrl+Enter accepts", "BBS", 12, {'Q', KeyCtrlEnter}, "Q"},
      {"accepted unchanged, blanks trimmed", " ABC ", 12, {KeyEnter}, "ABC"},
      {"Esc trims too", " ABC ", 12, {KeyEsc}, "ABC"},
      {"Del at the cursor", "ABCD", 6, {KeyDel, KeyEnter}, "BCD"},
      {"Del after the text changes nothing", "ABCD", 6, {KeyEnd, KeyDel, KeyEnter}, "ABCD"},
      {"Backspace at the end", "ABCD", 6, {KeyEnd, KeyBackspace, KeyEnter}, "ABC"},
      {"Backspace inside", "ABCD", 6, {KeyRight, KeyRight, KeyBackspace, KeyEnter}, "ACD"},
      {"Backspace on the first cell beeps", "ABCD", 6, {KeyBackspace, KeyEnter}, "ABCD", 1},
      {"Left on the first cell beeps", "ABCD", 6, {KeyLeft, KeyEnter}, "ABCD", 1},
      {"Right on the last cell beeps", "AB", 3, {KeyRight, KeyRight, KeyRight, KeyEnter}, "AB", 1},
      {"overwrite into the last cell stays there",
       "",
       3,
       {'a', 'b', 'c', 'd', 'e', KeyEnter},
       "abe"},
      {"insert into a full field beeps", "ABC", 3, {KeyIns, 'X', KeyEnter}, "ABC", 1},
      {"insert fills the field, then beeps", "AB", 3, {KeyIns, 'X', 'Y', KeyEnter}, "XAB", 1},
      {"overwrite inside keeps the length", "ABCD", 6, {KeyRight, 'x', 'y', KeyEnter}, "AxyD"},
      {"keys without a character are ignored",
       "AB",
       6,
       {KeyPgDn, KeyF1, KeyUp, 0x0F09, KeyEnter},
       "AB"},
      {"a mouse movement counts as the first key", "BBS", 12, {KeyMouse, 'X', KeyEnter}, "XBS"},
      {"everything deleted", "AB", 4, {KeyDel, KeyDel, KeyEnter}, ""},
      {"code page 437 characters type", "", 4, {0x0081, 0x00E1, KeyEnter}, "\x81\xE1"},
  };
  for (const Case& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    std::vector<std::uint16_t> keys;
    for (auto k : c.keys) {
      if (k == KeyMouse) {
        term.Mouse(60, 20, 0).Idle();  // a movement far from the field
        continue;
      }
      keys.push_back(k);
    }
    std::string value = c.start;
    const KeyCode key = Edit(value, c.width, keys, term);
    EXPECT_EQ(value, c.stored) << c.what;
    EXPECT_EQ(key, c.keys.back()) << c.what;
    EXPECT_EQ(term.ErrorBeeps(), c.beeps) << c.what;
  }
}

TEST(EditField, DrawsTheFieldAndShowsTheCursorOnlyWhileEditing) {
  ResetUserInterface();
  ScriptedTerminal term;
  Screen.Set(Col + 6, Row, 'Z', 0x07);  // just after the field
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(RowText(s, Row, Col, Col + 6), "AB    Z");
    for (int c = Col; c < Col + 6; ++c) EXPECT_EQ(s.Attr(c, Row), Attr);
  });
  term.Key(KeyEnd).Check([&term](const ScreenBuffer&) {
    EXPECT_TRUE(term.LastCursor().Visible);
    EXPECT_FALSE(term.LastCursor().Insert);
    EXPECT_EQ(term.LastCursor().Col, Col + 2);
    EXPECT_EQ(term.LastCursor().Row, Row);
  });
  term.Key(KeyIns).Check([&term](const ScreenBuffer&) { EXPECT_TRUE(term.LastCursor().Insert); });
  // Right past the end of the text plus one ends insert mode.
  term.Key(KeyRight).Check([&term](const ScreenBuffer&) {
    EXPECT_FALSE(term.LastCursor().Insert);
    EXPECT_EQ(term.LastCursor().Col, Col + 3);
  });
  term.Key(KeyIns).Key(KeyEsc);
  std::string value = "AB";
  EditField(&value, {.Col = Col, .Row = Row, .Width = 6, .Attr = Attr});
  EXPECT_FALSE(Cursor.Visible);
  EXPECT_FALSE(Cursor.Insert);
  EXPECT_EQ(RowText(Screen, Row, Col, Col + 6), "AB    Z");  // the cells stay for the caller
}

TEST(EditField, FieldStopsBeforeTheLastColumn) {
  ResetUserInterface();
  ScriptedTerminal term;
  Screen.Set(80, Row, 'Z', 0x07);
  term.Type("abcdefg").Key(KeyEnter);
  std::string value;
  EditField(&value, {.Col = 75, .Row = Row, .Width = 10, .Attr = Attr});
  EXPECT_EQ(value, "abcdg");
  EXPECT_EQ(Screen.Char(80, Row), 'Z');
}

TEST(EditField, ForceUpper) {
  ResetUserInterface();
  ScriptedTerminal term;
  std::string value;
  Edit(value, 8, {'a', 'z', '1', KeyEnter}, term, true);
  EXPECT_EQ(value, "AZ1");
}

TEST(EditField, ValueLongerThanTheField) {
  struct LongCase {
    const char* what;
    std::vector<std::uint16_t> keys;
    std::string stored;
  } cases[] = {
      {"accepted as shown: the whole value stays", {KeyEnter}, "ABCDEFGHIJ"},
      {"moved about but unchanged", {KeyEnd, KeyHome, KeyEnter}, "ABCDEFGHIJ"},
      {"edited: what the field holds", {KeyEnd, KeyBackspace, KeyEnter}, "ABD"},
      {"replaced", {'x', KeyEnter}, "x"},
  };
  for (const LongCase& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    term.Check([](const ScreenBuffer& s) { EXPECT_EQ(RowText(s, Row, Col, Col + 3), "ABCD"); });
    std::string value = "ABCDEFGHIJ";
    Edit(value, 4, c.keys, term);
    EXPECT_EQ(value, c.stored) << c.what;
  }
  ResetUserInterface();
  ScriptedTerminal term;
  std::int32_t number = 123456;
  Edit(number, 3, {KeyEnter}, term);
  EXPECT_EQ(number, 123456);
}

TEST(EditField, Numbers) {
  struct NumberCase {
    const char* what;
    FieldType type;
    int width;
    std::int32_t start;
    std::vector<std::uint16_t> keys;
    std::int32_t stored;
    int beeps = 0;
  } cases[] = {
      {"UInt8 refuses a letter", FieldUInt8, 2, 7, {'a', KeyEnter}, 7, 1},
      {"UInt8 refuses a minus", FieldUInt8, 3, 7, {'-', KeyEnter}, 7, 1},
      {"UInt8 typed", FieldUInt8, 2, 7, {'1', '5', KeyEnter}, 15},
      {"UInt8 Esc", FieldUInt8, 2, 7, {'1', '5', KeyEsc}, 7},
      {"UInt8 blank is 0", FieldUInt8, 2, 7, {' ', KeyEnter}, 0},
      {"UInt8 above 255 is held at 255", FieldUInt8, 3, 7, {'3', '0', '0', KeyEnter}, 255},
      {"UInt8 shown value accepted", FieldUInt8, 3, 255, {KeyEnter}, 255},
      {"Int8 negative", FieldInt8, 3, 0, {'-', '5', KeyEnter}, -5},
      {"Int8 minus alone is 0", FieldInt8, 3, 9, {'-', KeyEnter}, 0},
      {"Int8 200 is held at 127", FieldInt8, 3, 0, {'2', '0', '0', KeyEnter}, 127},
      {"Int8 -99 fits", FieldInt8, 3, 0, {'-', '9', '9', KeyEnter}, -99},
      {"Int8 shown negative value", FieldInt8, 4, -128, {KeyEnter}, -128},
      {"Int8 refuses a letter", FieldInt8, 3, 4, {'x', KeyEnter}, 4, 1},
      {"Int32 misplaced minus is 0", FieldInt32, 6, 5, {'1', '-', '2', KeyEnter}, 0},
      {"Int32 inner blank is 0", FieldInt32, 6, 5, {'1', ' ', '2', KeyEnter}, 0},
      {"Int32 blanks around are trimmed", FieldInt32, 6, 5, {' ', '4', '2', ' ', KeyEnter}, 42},
      {"Int32 edited in place", FieldInt32, 6, 1994, {KeyEnd, KeyBackspace, '5', KeyEnter}, 1995},
      {"Int32 overflow is held at the top",
       FieldInt32,
       12,
       0,
       {'9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', KeyEnter},
       2147483647},
      {"Int32 lowest shown value", FieldInt32, 12, -2147483647 - 1, {KeyEnter}, -2147483647 - 1},
  };
  for (const NumberCase& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    std::int32_t result = 0;
    if (c.type == FieldUInt8) {
      std::uint8_t v = static_cast<std::uint8_t>(c.start);
      Edit(v, c.width, c.keys, term);
      result = v;
    } else if (c.type == FieldInt8) {
      std::int8_t v = static_cast<std::int8_t>(c.start);
      Edit(v, c.width, c.keys, term);
      result = v;
    } else {
      std::int32_t v = c.start;
      Edit(v, c.width, c.keys, term);
      result = v;
    }
    EXPECT_EQ(result, c.stored) << c.what;
    EXPECT_EQ(term.ErrorBeeps(), c.beeps) << c.what;
  }
}

TEST(EditField, NegativeStartIsShownWithItsSign) {
  ResetUserInterface();
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) { EXPECT_EQ(RowText(s, Row, Col, Col + 3), "-5  "); });
  std::int8_t v = -5;
  Edit(v, 4, {KeyEsc}, term);
  EXPECT_EQ(v, -5);
}

TEST(EditField, MouseInsideTheField) {
  struct MouseCase {
    const char* what;
    int col;
    bool right;
    int cursorCol;  // where the cursor is after the click
  } cases[] = {
      {"click inside the text", Col + 2, false, Col + 2},
      {"right click inside the text", Col + 1, true, Col + 1},
      {"click on the first cell", Col, false, Col},
      {"click just after the text", Col + 4, false, Col + 4},
      {"click further right in the field", Col + 6, false, Col + 4},
      {"click on the cell after the field", Col + 8, false, Col + 4},
  };
  for (const MouseCase& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    term.Key(KeyEnd);  // away from the first cell
    if (c.right) {
      term.RightClick(c.col, Row);
    } else {
      term.LeftClick(c.col, Row);
    }
    term.Check(
        [&](const ScreenBuffer&) { EXPECT_EQ(term.LastCursor().Col, c.cursorCol) << c.what; });
    term.Key('X').Key(KeyEnter);
    std::string value = "ABCD";
    const KeyCode key = EditField(&value, {.Col = Col, .Row = Row, .Width = 8, .Attr = Attr});
    EXPECT_EQ(key, KeyEnter) << c.what;
    EXPECT_TRUE(term.ScriptDone()) << c.what;
    // The typed X lands where the click put the cursor (no replacement: not the first key).
    std::string expected = "ABCD";
    const std::size_t at = static_cast<std::size_t>(c.cursorCol - Col);
    if (at < expected.size()) {
      expected[at] = 'X';
    } else {
      expected += 'X';
    }
    EXPECT_EQ(value, expected) << c.what;
  }
}

TEST(EditField, ClickOnTheCellAfterAFullField) {
  ResetUserInterface();
  ScriptedTerminal term;
  term.LeftClick(Col + 4, Row).Check([&term](const ScreenBuffer&) {
    EXPECT_EQ(term.LastCursor().Col, Col + 3);  // the last cell, never past the field
  });
  term.Key('X').Key(KeyEnter);
  std::string value = "ABCD";
  EditField(&value, {.Col = Col, .Row = Row, .Width = 4, .Attr = Attr});
  EXPECT_EQ(value, "ABCX");
  EXPECT_EQ(Screen.Char(Col + 4, Row), 0);
}

TEST(EditField, ClickOutsideEndsTheEditAndStaysPending) {
  for (auto [col, row] : {std::pair{40, 20}, std::pair{Col + 9, Row}, std::pair{Col - 1, Row},
                          std::pair{Col + 1, Row + 1}}) {
    ResetUserInterface();
    ScriptedTerminal term;
    term.Key(KeyEnd).Key('E').LeftClick(col, row);
    std::string value = "ABCD";
    const KeyCode key = EditField(&value, {.Col = Col, .Row = Row, .Width = 8, .Attr = Attr});
    EXPECT_EQ(key, KeyClickedOut) << col << "," << row;
    EXPECT_EQ(value, "ABCDE");
    EXPECT_TRUE(MousePending);
    EXPECT_TRUE(MouseEvent.LeftClick);
    EXPECT_EQ(MouseEvent.Col, col);
    EXPECT_FALSE(Cursor.Visible);
  }
}

TEST(EditField, ExitKeysOfTheForms) {
  struct ExitCase {
    std::uint16_t key;
    KeyCode returned;  // 0: the key is ignored and Enter ends the edit
  } cases[] = {
      {KeyUp, KeyUp}, {KeyDown, KeyDown},
      {KeyPgDn, 0},   {KeyTab, KeyTab},  // a control key whose character is in the set
      {'q', 0},
  };
  for (const ExitCase& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    term.Key('7').Key(c.key);
    if (c.returned == 0) term.Key(KeyEnter);
    std::string value = "old";
    const KeyCode key = EditField(&value, {.Col = Col,
                                           .Row = Row,
                                           .Width = 8,
                                           .ExitScans = {0x48, 0x50},
                                           .ExitChars = {0x09},
                                           .Attr = Attr});
    EXPECT_EQ(key, c.returned == 0 ? KeyEnter : c.returned) << std::hex << c.key;
    EXPECT_EQ(value, c.key == 'q' ? "7q" : "7") << std::hex << c.key;
  }
}

}  // namespace
}  // namespace festra
