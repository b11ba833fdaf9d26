/*
 * Checks the drawing routines cell by cell: a test draws on the global Screen, then reads
 * characters, attributes or whole rows back by column and row, both counted from 1. Since Screen
 * outlives a test, the fixture resets the interface before each of its tests, and untouched cells
 * then read 0. The last test works on the global ColourScheme without the fixture and puts the
 * scheme back itself.
 */
#include "tui/screen.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_terminal.h"
#include "tui/colour_scheme.h"

namespace festra {
namespace {

using testing::ResetUserInterface;
using testing::RowText;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetUserInterface(); }
};

TEST_F(ScreenTest, WriteAtCutsFillsAndWraps) {
  WriteAt(1, 1, 0, "ignored", 0x07);
  EXPECT_EQ(Screen.Char(1, 1), 0);
  WriteAt(1, 1, 3, "ABCDE", 0x1F);
  EXPECT_EQ(Screen.RowBytes(1, 1, 3), "ABC");
  EXPECT_EQ(Screen.Char(4, 1), 0);
  // Text shorter than the width is padded: columns 3 to 5 get blanks in the text's attribute.
  WriteAt(1, 2, 5, "AB", 0x70);
  EXPECT_EQ(Screen.RowBytes(2, 1, 5), "AB   ");
  EXPECT_EQ(Screen.Attr(5, 2), 0x70);
  // Columns 79 and 80 take two cells; the other two go on at column 1 of row 4.
  WriteAt(79, 3, 4, "WXYZ", 0x07);
  EXPECT_EQ(Screen.RowBytes(3, 79, 80), "WX");
  EXPECT_EQ(Screen.RowBytes(4, 1, 2), "YZ");
  WriteAt(1, 5, 200, "", 0x07);  // a width above 80 writes 80 cells
  EXPECT_EQ(Screen.RowBytes(5), std::string(80, ' '));
  EXPECT_EQ(Screen.Char(1, 6), 0);
  WriteAt(75, 25, 20, "END", 0x07);  // never past the last cell
  EXPECT_EQ(Screen.RowBytes(25, 75, 80), "END   ");
}

TEST_F(ScreenTest, SolidBoxWithShadow) {
  FillArea(1, 1, 80, 25, 'x', 0x07);
  DrawBox(10, 5, 20, 6, 0x70, 4, true);  // height 2: no interior row
  // Style 4 has full blocks down both sides, corners included, with upper half blocks along the
  // top and lower half blocks along the bottom.
  EXPECT_EQ(Screen.Char(10, 5), 0xDB);
  EXPECT_EQ(Screen.Char(11, 5), 0xDF);
  EXPECT_EQ(Screen.Char(11, 6), 0xDC);
  EXPECT_EQ(Screen.Char(20, 6), 0xDB);
  // shadow: the row below from x1+2 to x2+2 and the two columns right, from y1+1
  EXPECT_EQ(Screen.Attr(12, 7), 0x08);
  EXPECT_EQ(Screen.Attr(22, 7), 0x08);
  EXPECT_EQ(Screen.Attr(11, 7), 0x07);
  EXPECT_EQ(Screen.Attr(21, 6), 0x08);
  EXPECT_EQ(Screen.Attr(21, 5), 0x07);
  EXPECT_EQ(Screen.Char(21, 6), 'x');  // characters under the shadow stay
}

TEST_F(ScreenTest, OneColumnAndOneRowBoxes) {
  // Both side edges fall on column 5 here, and the left corners must be the ones that stay.
  DrawBox(5, 5, 5, 8, 0x07, 0, false);
  EXPECT_EQ(Screen.Char(5, 5), 0xC9);
  EXPECT_EQ(Screen.Char(5, 6), 0xBA);
  EXPECT_EQ(Screen.Char(5, 8), 0xC8);
  // With one row the top corners win over the bottom ones.
  DrawBox(10, 10, 14, 10, 0x07, 1, false);
  EXPECT_EQ(Screen.RowBytes(10, 10, 14), "\xDA\xC4\xC4\xC4\xBF");
}

TEST_F(ScreenTest, MenuBoxSeparators) {
  DrawMenuBox(10, 5, 30, 15, 0x1E, 0, true);
  EXPECT_EQ(Screen.Char(10, 7), 0xCC);
  EXPECT_EQ(Screen.Char(30, 7), 0xB9);
  EXPECT_EQ(Screen.Char(15, 7), 0xCD);
  EXPECT_EQ(Screen.Char(10, 13), 0xCC);
  EXPECT_EQ(Screen.Char(15, 15), 0xCD);
  EXPECT_EQ(Screen.Attr(32, 16), 0x08);
  // Drawn over the first box, so the old separator in row 13 has to be overwritten, not merely
  // left out.
  DrawMenuBox(10, 5, 30, 15, 0x1E, 0, false);
  EXPECT_EQ(Screen.Char(10, 7), 0xCC);
  EXPECT_EQ(Screen.Char(10, 13), 0xBA);  // no footer line: a side
  EXPECT_EQ(Screen.Char(15, 13), ' ');
}

TEST_F(ScreenTest, ToggleFrameIsAnInvolution) {
  // The counter is an int because a byte would wrap from 255 to 0 and never end the loop.
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<std::uint8_t>(c);
    EXPECT_EQ(ToggleFrameChar(ToggleFrameChar(ch)), ch);
  }
  EXPECT_EQ(ToggleFrameChar(0xB3), 0xBA);
  EXPECT_EQ(ToggleFrameChar(0xC5), 0xC5);
  EXPECT_EQ(ToggleFrameChar('A'), 'A');
  DrawBox(4, 7, 74, 17, 0x07, 1, false);
  WriteAt(5, 8, 3, "\xC4\xC4\xC4", 0x07);  // inside: never toggled
  const ScreenBuffer before = Screen;
  ToggleFrame(4, 7, 74, 17);
  EXPECT_EQ(Screen.Char(4, 7), 0xC9);
  EXPECT_EQ(Screen.Char(40, 17), 0xCD);
  EXPECT_EQ(Screen.Char(74, 10), 0xBA);
  EXPECT_EQ(Screen.Char(5, 8), 0xC4);
  ToggleFrame(4, 7, 74, 17);
  EXPECT_EQ(Screen, before);
}

// The two frame tables and the swap list check each other: toggling a box of
// one style gives the box of its partner style, and the solid style stays.
TEST_F(ScreenTest, ToggledBoxIsTheBoxOfThePartnerStyle) {
  // Indexed by style: 0 and 1 swap, 2 and 3 swap, and 4 is its own partner.
  const int partner[] = {1, 0, 3, 2, 4};
  for (int style = 0; style <= 4; ++style) {
    DrawBox(10, 5, 20, 9, 0x07, partner[style], false);
    const ScreenBuffer expected = Screen;
    DrawBox(10, 5, 20, 9, 0x07, style, false);
    ToggleFrame(10, 5, 20, 9);
    EXPECT_EQ(Screen, expected) << style;
  }
}

TEST_F(ScreenTest, ScrollMovesLinesAndBlanksTheFreedOnes) {
  for (int r = 1; r <= 5; ++r) WriteAt(1, r, 3, std::string(3, static_cast<char>('0' + r)), 0x07);
  // A negative count moves lines up: "222" lands in row 1, and row 5 is blanked in 0x1A.
  ScrollArea(1, 1, 3, 5, 0x1A, -1);
  EXPECT_EQ(Screen.RowBytes(1, 1, 3), "222");
  EXPECT_EQ(Screen.RowBytes(5, 1, 3), "   ");
  EXPECT_EQ(Screen.Attr(1, 5), 0x1A);
  // A positive count moves lines down, so "222" goes from row 1 to row 3.
  ScrollArea(1, 1, 3, 5, 0x07, 2);
  EXPECT_EQ(Screen.RowBytes(3, 1, 3), "222");
  EXPECT_EQ(Screen.RowBytes(1, 1, 3), "   ");
  const ScreenBuffer before = Screen;
  ScrollArea(1, 1, 3, 5, 0x07, 0);
  EXPECT_EQ(Screen, before);
}

TEST_F(ScreenTest, SaveAndRestoreAreExact) {
  WriteAt(1, 1, 10, "before", 0x1F);
  ScreenSave saved;
  SaveScreen(saved);
  FillArea(1, 1, 80, 25, 0xB0, 0x07);
  RestoreScreen(saved);
  EXPECT_EQ(Screen.RowBytes(1, 1, 6), "before");
}

TEST(ColourSchemeTest, ColourSwitchLeavesMessageColoursAndWindowColour5) {
  ColourScheme = MonochromeScheme;
  ApplyColourValues();
  EXPECT_EQ(ColourScheme.DialogText, 0x3F);
  EXPECT_EQ(ColourScheme.MenuBar, 0x5E);
  EXPECT_EQ(ColourScheme.MessageFrame, 0x70);
  EXPECT_EQ(ColourScheme.WindowColour5, 0x0F);
  EXPECT_EQ(SchemeEntry(3), 0x3F);
  // A number past the last entry yields 0, unlike WindowPalette, which falls back to 0x07.
  EXPECT_EQ(SchemeEntry(12), 0);
  ColourScheme = MonochromeScheme;
}

}  // namespace
}  // namespace festra
