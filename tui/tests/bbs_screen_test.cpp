// BBS screen files drawn as a caller's terminal shows them: cells and
// attributes for small ANSI and ASCII screens.
#include "tui/bbs_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace festra {
namespace {

ScreenBuffer Draw(const std::string& text, bool ansi = true, std::string_view clear = {}) {
  ScreenBuffer out;
  out.Bytes.fill(0xEE);  // whatever was on the screen before
  DrawBbsScreen(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                {.Ansi = ansi, .ClearCode = clear}, out);
  return out;
}

std::string Row(const ScreenBuffer& s, int row) {
  const std::string text = s.RowBytes(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(BbsScreen, AnsiColoursCursorMovesAndBoxCharacters) {
  const ScreenBuffer s = Draw(
      "\x1B[1;33;44mHi\x1B[0m!"                       // bright yellow on blue, then reset
      "\x1B[3;10H\xC9\xCD\xBB\x1B[2CX"                // a box corner and line at row 3, col 10
      "\x1B[A\x1B[DY"                                 // up and back: row 2, column 15
      "\x1B[s\x1B[25;1H\x1B[31mred\x1B[u\x1B[7mR"     // save, elsewhere, restore
      "\x1B[0;5;32;40mB\x1B[8mC\x1B[0m\x1B[30;1mG");  // blink; concealed; dark grey
  EXPECT_EQ(s.Char(1, 1), 'H');
  EXPECT_EQ(s.Attr(1, 1), 0x1E) << "bold is the bright colour, ANSI's yellow the PC's brown";
  EXPECT_EQ(s.Attr(2, 1), 0x1E);
  EXPECT_EQ(s.Char(3, 1), '!');
  EXPECT_EQ(s.Attr(3, 1), 0x07);
  EXPECT_EQ(Row(s, 3), std::string(9, ' ') + "\xC9\xCD\xBB  X");
  EXPECT_EQ(s.Char(15, 2), 'Y');
  EXPECT_EQ(Row(s, 25), "red");
  EXPECT_EQ(s.Attr(1, 25), 0x04) << "ANSI's red is the PC's 4";
  EXPECT_EQ(s.Char(16, 2), 'R') << "back where it was saved";
  EXPECT_EQ(s.Attr(16, 2), 0x40) << "reverse: red on light grey becomes light grey on red";
  EXPECT_EQ(s.Char(17, 2), 'B');
  EXPECT_EQ(s.Attr(17, 2), 0x82) << "blinking green";
  EXPECT_EQ(s.Attr(18, 2), 0x80) << "concealed: black on black, still blinking";
  EXPECT_EQ(s.Attr(19, 2), 0x08) << "bold black is dark grey";
  EXPECT_EQ(s.Char(80, 24), ' ');
  EXPECT_EQ(s.Attr(80, 24), 0x07) << "the screen starts blank, light grey on black";
}

TEST(BbsScreen, WrapsAtColumn80AndIsCutAt25Rows) {
  // ANSI.SYS moves to the next line once column 80 is written, so a full
  // line's CR LF leaves an empty line.
  const ScreenBuffer s = Draw(std::string(80, 'a') + "\r\nb" + std::string(79, 'c') + "dd");
  EXPECT_EQ(Row(s, 1), std::string(80, 'a'));
  EXPECT_EQ(Row(s, 2), "");
  EXPECT_EQ(Row(s, 3), "b" + std::string(79, 'c'));
  EXPECT_EQ(Row(s, 4), "dd");
  EXPECT_EQ(Row(Draw("\x1B[?7l" + std::string(85, 'a') + "z"), 1), std::string(79, 'a') + "z")
      << "without wrap the last column is overwritten";

  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  for (const bool ansi : {true, false}) {
    const ScreenBuffer cut = Draw(lines + "\x1B[1;70Hend", ansi);
    EXPECT_EQ(Row(cut, 25), "line 25") << "nothing scrolls";
    EXPECT_EQ(Row(cut, 1).substr(0, 6), "line 1");
    if (ansi) {
      EXPECT_EQ(Row(cut, 1), "line 1" + std::string(63, ' ') + "end");
    }
  }
}

TEST(BbsScreen, EraseDisplayAndLineWithTheCurrentColours) {
  const ScreenBuffer s = Draw("first\r\nsecond line\x1B[1;3H\x1B[41m\x1B[K\x1B[2;4H\x1B[1K");
  EXPECT_EQ(Row(s, 1), "fi");
  EXPECT_EQ(s.Attr(3, 1), 0x47);
  EXPECT_EQ(s.Attr(80, 1), 0x47);
  EXPECT_EQ(Row(s, 2), "    nd line");
  EXPECT_EQ(s.Attr(4, 2), 0x47);
  EXPECT_EQ(s.Attr(5, 2), 0x07);
  const ScreenBuffer j = Draw("top\r\nmiddle\r\nbottom\x1B[2;3H\x1B[J");
  EXPECT_EQ(Row(j, 1), "top");
  EXPECT_EQ(Row(j, 2), "mi");
  EXPECT_EQ(Row(j, 3), "");
  const ScreenBuffer all = Draw("old\x1B[44m\x1B[2Jnew");
  EXPECT_EQ(Row(all, 1), "new") << "ESC [2J also puts the cursor home";
  EXPECT_EQ(all.Attr(80, 25), 0x17);
}

TEST(BbsScreen, ClearScreenCodesOfThePackagesAndPlainText) {
  for (const std::string_view code : {"@CLS@", "%CL", "@cls@", "{CS", "\x1B[2J"}) {
    for (const bool ansi : {true, false}) {
      const std::string text = "before\r\nmore" + std::string(code) + "after";
      const ScreenBuffer s = Draw(text, ansi, code);
      EXPECT_EQ(Row(s, 1), "after") << code << (ansi ? " ANSI" : " ASCII");
      EXPECT_EQ(Row(s, 2), "") << code;
    }
  }
  EXPECT_EQ(Row(Draw("a@CLS@b", true, "%CL"), 1), "a@CLS@b") << "another package's code is text";
  EXPECT_EQ(Row(Draw("a@CLS@b", true, ""), 1), "a@CLS@b");

  // An ASCII screen shows ESC as its character; Ctrl+Z ends every screen.
  const ScreenBuffer ascii = Draw("\x1B[31mx\tt\x01\x1A\x1B[2Jhidden", false);
  EXPECT_EQ(Row(ascii, 1), "\x1B[31mx  t\x01");
  EXPECT_EQ(ascii.Char(9, 1), 't') << "a tab goes to the next multiple of 8";
  EXPECT_EQ(ascii.Attr(1, 1), 0x07);
  EXPECT_EQ(Row(Draw("ab\x1A"
                     "cd"),
                1),
            "ab");
  EXPECT_EQ(Row(Draw("ab\x1B[3"), 1), "ab") << "an unfinished sequence shows nothing";
}

}  // namespace
}  // namespace festra
