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
}

// The text of a row of a picture, without the blanks at its end.
std::string PictureRow(const BbsPicture& p, int row) {
  std::string text;
  for (int col = 1; col <= ScreenCols; ++col) text += static_cast<char>(p.Char(col, row));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

BbsPicture Picture(const std::string& text, bool ansi = true) {
  return DrawBbsPicture(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                        {.Ansi = ansi, .ClearCode = {}, .Codes = BbsCodes::None});
}

TEST(BbsScreen, ALongScreenIsOneTallPageAndTheCursorWorksOnItsLast25Rows) {
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  for (const bool ansi : {true, false}) {
    const BbsPicture p = Picture(lines + "\x1B[1;70Hend", ansi);
    EXPECT_EQ(p.Rows, ansi ? 30 : 31) << "a CR LF at the end adds no empty row";
    EXPECT_EQ(PictureRow(p, 30), "line 30");
    EXPECT_EQ(PictureRow(p, 1), "line 1");
    if (ansi) {
      EXPECT_EQ(PictureRow(p, 6), "line 6" + std::string(63, ' ') + "end")
          << "row 1 of the caller's screen, which has scrolled by 5";
    }
    ScreenBuffer first;
    ShowBbsPicture(p, 1, first);
    EXPECT_EQ(Row(first, 25), "line 25");
    ScreenBuffer last;
    ShowBbsPicture(p, p.Rows - 24, last);
    EXPECT_EQ(Row(last, 25), ansi ? "line 30" : "\x1B[1;70Hend");
  }
  EXPECT_EQ(Picture(std::string(25 * 80, 'x')).Rows, 25) << "a full screen that wraps at its end";
  std::string many;
  for (int i = 1; i <= 1200; ++i) many += "x\r\n";
  EXPECT_EQ(Picture(many).Rows, BbsPictureMaxRows);
  EXPECT_TRUE(Picture(many).Cut);
  EXPECT_FALSE(Picture(lines).Cut);
}

TEST(BbsScreen, OnAShortScreenTheCursorBelowRow25NeitherShowsNorClimbs) {
  // Four line feeds below the last row: a caller's terminal would scroll only
  // once text comes; cursor-up from there and cursor-down never climb.
  const std::string below = std::string(24, '\n') + "last" + std::string(4, '\n');
  const BbsPicture up = Picture(below + "\x1B[2Aup");
  EXPECT_EQ(up.Rows, 27) << "the text goes on row 27, two above the cursor";
  EXPECT_EQ(PictureRow(up, 27), "    up");
  EXPECT_EQ(PictureRow(up, 22), "");
  const BbsPicture down = Picture(below + "\x1B[5Bdown");
  EXPECT_EQ(down.Rows, 29) << "cursor-down from row 29 stays there";
  EXPECT_EQ(PictureRow(down, 29), "    down");
  EXPECT_EQ(PictureRow(down, 25), "last");
  const BbsPicture atEnd = Picture("top\x1B[30Bend");
  EXPECT_EQ(atEnd.Rows, 25);
  EXPECT_EQ(PictureRow(atEnd, 25), "   end") << "down stops at row 25";
  const BbsPicture erased = Picture("a" + std::string(30, '\n') + "\x1B[K\x1B[J\x1B[1J");
  EXPECT_EQ(erased.Rows, 25) << "erasing below the screen in its colour shows nothing";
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

ScreenBuffer DrawCodes(const std::string& text, BbsCodes codes, bool ansi = true,
                       std::string_view clear = {}) {
  ScreenBuffer out;
  DrawBbsScreen(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                {.Ansi = ansi, .ClearCode = clear, .Codes = codes}, out);
  return out;
}

TEST(BbsScreen, EachPackagesCodesInEachForm) {
  const struct {
    BbsCodes codes;
    std::string_view clear;
    std::string text;
    std::string row1;
    std::uint8_t attr2;  // of the second character shown, in the ANSI form
  } cases[] = {
      {BbsCodes::Wildcat, "@CLS@", "x@CLS@M@1E@ERRY@07@ XMAS", "MERRY XMAS", 0x1E},
      {BbsCodes::Wildcat, "@CLS@", "a@9f@b@PAUSE@@pause@c", "abc", 0x9F},
      {BbsCodes::Wildcat, "@CLS@", "@1G@@X1E@|14", "@1G@@X1E@|14", 0x07},
      {BbsCodes::Pcboard, "@cls@", "x@CLS@M@X1EERRY@X07 XMAS", "MERRY XMAS", 0x1E},
      {BbsCodes::Pcboard, "@cls@", "@X4Fa@X00@X1Eb@XFFc", "abc", 0x1E},
      {BbsCodes::Pcboard, "@cls@", "a@x1fb@BEEP@@MORE@@PAUSE@@WAIT@@POFF@@PON@@QOFF@@QON@c", "abc",
       0x1F},
      {BbsCodes::Pcboard, "@cls@", "a@DELAY:10@b@HANGUP@@DELAY:@@XG1", "ab@DELAY:@@XG1", 0x07},
      {BbsCodes::Renegade, "%CL", "x%CLM|14|17ERRY|07|16 XMAS", "MERRY XMAS", 0x1E},
      {BbsCodes::Renegade, "%CL", "a|09b%PA%PO%AO%DEc|24|7|", "abc|24|7|", 0x09},
      {BbsCodes::Renegade, "%CL", "a%LFb", "a", 0x07},
      {BbsCodes::None, "\x1B[2J", "x\fa@1E@|14@X1E", "a@1E@|14@X1E", 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ScreenBuffer ansi = DrawCodes(c.text, c.codes, true, c.clear);
    EXPECT_EQ(Row(ansi, 1), c.row1);
    EXPECT_EQ(ansi.Attr(2, 1), c.attr2);
    const ScreenBuffer ascii = DrawCodes(c.text, c.codes, false, c.clear);
    EXPECT_EQ(Row(ascii, 1), c.row1) << "the ASCII form loses the codes too";
    EXPECT_EQ(ascii.Attr(2, 1), 0x07) << "and shows no colour";
  }
  EXPECT_EQ(Row(DrawCodes("a%LFb", BbsCodes::Renegade), 2), "b");
  const ScreenBuffer ff = Draw("old\r\n\x1B[44m\fnew", true);
  EXPECT_EQ(Row(ff, 1), "new") << "a form feed clears the screen";
  EXPECT_EQ(ff.Attr(80, 25), 0x17);
  EXPECT_EQ(Row(Draw("old\fnew", false), 1), "new");
}

}  // namespace
}  // namespace festra
