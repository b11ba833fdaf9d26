// A BBS screen file drawn as a caller's terminal shows it: code page 437 text
// and, for ANSI screens, the ANSI.SYS sequences that BBS screens are made of.
// Written here rather than taken from a terminal emulator library: these
// screens are code page 437 bytes (a library reads UTF-8 or 8-bit controls),
// and ANSI.SYS has rules of its own (bold is a bright colour in the PC's
// colour order, the line wraps as soon as column 80 is written, the BBS
// packages' clear-screen codes are text).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/screen_buffer.h"

namespace festra {

struct BbsScreenStyle {
  bool Ansi = false;  // the ANSI sequences are obeyed; else ESC is a character
  // The BBS package's clear-screen code ("@CLS@"; empty for none): wherever
  // it occurs it clears the screen, as ESC [2J does.
  std::string_view ClearCode;
};

// Draws `bytes` on a blank screen (light grey on black, the cursor at the top
// left) into `out`. The screen is cut at 25 rows: nothing scrolls, and what
// would go below row 25 is not shown. A Ctrl+Z ends the text (what follows
// it, a SAUCE record, is not part of the screen).
void DrawBbsScreen(std::span<const std::uint8_t> bytes, const BbsScreenStyle& style,
                   ScreenBuffer& out);

}  // namespace festra
