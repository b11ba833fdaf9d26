// A BBS screen file drawn as a caller's terminal shows it: code page 437 text
// and, for ANSI screens, the ANSI.SYS sequences that BBS screens are made of,
// with the colour and control codes of the BBS package that sends it.
// Written here rather than taken from a terminal emulator library: these
// screens are code page 437 bytes (a library reads UTF-8 or 8-bit controls),
// ANSI.SYS has rules of its own (bold is a bright colour in the PC's colour
// order, the line wraps as soon as column 80 is written), and the packages'
// codes are text to any terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/screen_buffer.h"

namespace festra {

// Whose display-file codes the screen holds. The package sends a caller the
// screen with its codes obeyed: colours, clear screen, pauses and the like;
// none of them reaches the caller as text.
enum class BbsCodes {
  None,      // plain text and ANSI sequences only
  Wildcat,   // @BF@ colours (hex background, foreground), @PAUSE@
  Renegade,  // |00-|15 foreground, |16-|23 background, %PA, %PO, %AO, %DE, %LF
  Pcboard,   // @Xbf colours (@X00 saves the colour, @XFF puts it back), @MORE@ ...
};

struct BbsScreenStyle {
  bool Ansi = false;  // the ANSI sequences and colour codes are obeyed; else
                      // ESC is a character and colour codes change nothing
  // The BBS package's clear-screen code ("@CLS@"; empty for none): wherever
  // it occurs it clears the screen, as ESC [2J and a form feed do.
  std::string_view ClearCode;
  BbsCodes Codes = BbsCodes::None;
};

// The most rows of a screen that are drawn: a screen longer than that shows
// its first rows only.
constexpr int BbsPictureMaxRows = 1000;

// A screen as drawn: 80 columns and at least 25 rows, as long as the text
// goes down (a caller's terminal scrolls it; here it stays one tall page).
struct BbsPicture {
  int Rows = ScreenRows;
  std::vector<std::uint8_t> Cells;  // character, attribute; row after row
  bool Cut = false;                 // rows after BbsPictureMaxRows were dropped

  std::uint8_t Char(int col, int row) const { return Cells[Offset(col, row)]; }
  std::uint8_t Attr(int col, int row) const { return Cells[Offset(col, row) + 1]; }
  static std::size_t Offset(int col, int row) {
    return 2 * (static_cast<std::size_t>(row - 1) * ScreenCols + static_cast<std::size_t>(col - 1));
  }
};

// Draws `bytes` on a blank screen (light grey on black, the cursor at the top
// left). A Ctrl+Z ends the text (what follows it, a SAUCE record, is not part
// of the screen). Text that goes below row 25 makes the page longer, as it
// would scroll a caller's screen; the cursor's moves (ESC [H, up, down) stay
// on the last 25 rows that hold text, as they would on the caller's screen.
BbsPicture DrawBbsPicture(std::span<const std::uint8_t> bytes, const BbsScreenStyle& style);

// Puts rows `firstRow` to `firstRow` + 24 of `picture` on `out`.
void ShowBbsPicture(const BbsPicture& picture, int firstRow, ScreenBuffer& out);

// The first 25 rows of the picture of `bytes`, into `out`.
void DrawBbsScreen(std::span<const std::uint8_t> bytes, const BbsScreenStyle& style,
                   ScreenBuffer& out);

}  // namespace festra
