// Drawing primitives on the screen buffer, the hardware cursor, and whole-screen
// save and restore. Coordinates are 1-based, column first. Cells outside the
// screen are never written.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/screen_buffer.h"
#include "platform/terminal/terminal.h"

namespace festra {

using ScreenSave = std::array<std::uint8_t, ScreenBytes>;

// The screen of the run.
extern ScreenBuffer Screen;

extern bool ColourDisplay;
extern CursorState Cursor;

// Detects colour or monochrome from the terminal and hides the cursor.
void InitScreen();

// Writes `text` cut or blank-filled to exactly `width` cells (at most 80); a
// write that runs past column 80 continues on the next row.
void WriteAt(int col, int row, int width, std::string_view text, std::uint8_t attr);
void FillArea(int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr);
void SetAttrArea(int x1, int y1, int x2, int y2, std::uint8_t attr);
// Lines < 0 moves the rectangle's lines up, > 0 down; freed lines are blanks in attr.
void ScrollArea(int x1, int y1, int x2, int y2, std::uint8_t attr, int lines);
void SetCursorPos(int col, int row);
void SetCursorShape(bool insert);  // also shows the cursor
void HideCursor();
void SaveScreen(ScreenSave& area);
void RestoreScreen(const ScreenSave& area);
// How many times RestoreScreen has changed the screen: a dialog has gone.
std::uint64_t ScreenRestores();
// Style 0 double, 1 single, 2 double sides, 3 double top and bottom, 4 solid.
void DrawBox(int x1, int y1, int x2, int y2, std::uint8_t attr, int style, bool shadow);
// Style 0 to 3; a separator on row y1 + 2 and, with footerLine, on y2 - 2; always shadowed.
void DrawMenuBox(int x1, int y1, int x2, int y2, std::uint8_t attr, int style, bool footerLine);
void DrawShadow(int x1, int y1, int x2, int y2);
// Swaps single and double lines of the box characters on the rectangle's border.
void ToggleFrame(int x1, int y1, int x2, int y2);
std::uint8_t ToggleFrameChar(std::uint8_t ch);

// Shows the screen buffer and cursor on the terminal.
void PresentScreen();

}  // namespace festra
