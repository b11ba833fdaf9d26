#include "tui/screen.h"

#include <algorithm>

#include "util/strings.h"

namespace festra {

ScreenBuffer Screen;
bool ColourDisplay = false;
CursorState Cursor;

namespace {

constexpr std::uint8_t BoxFrames[5][7] = {
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCD}, {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC4},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA, 0xC4}, {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3, 0xCD},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDF, 0xDB, 0xDC},
};

constexpr std::uint8_t MenuFrames[4][8] = {
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA, 0xC7, 0xB6},
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3, 0xC6, 0xB5},
};

// Partner of each box character 0xB3..0xDA in the single/double swap.
constexpr std::uint8_t FrameSwap[40] = {
    0xBA, 0xB6, 0xB9, 0xB4, 0xB8, 0xB7, 0xB5, 0xB3, 0xBF, 0xD9,  // B3..BC
    0xBE, 0xBD, 0xBB, 0xC8, 0xCF, 0xD1, 0xC7, 0xCD, 0xC5, 0xCC,  // BD..C6
    0xC3, 0xC0, 0xDA, 0xD0, 0xD2, 0xC6, 0xC4, 0xCE, 0xC1, 0xCA,  // C7..D0
    0xC2, 0xCB, 0xD4, 0xD3, 0xD6, 0xD5, 0xD7, 0xD8, 0xBC, 0xC9,  // D1..DA
};

void DrawFrame(int x1, int y1, int x2, int y2, std::uint8_t attr, std::uint8_t tl, std::uint8_t tr,
               std::uint8_t bl, std::uint8_t br, std::uint8_t top, std::uint8_t side,
               std::uint8_t bottom) {
  for (int row = y1; row <= y2; ++row) {
    for (int col = x1; col <= x2; ++col) {
      std::uint8_t ch;
      if (row == y1) {
        ch = col == x1 ? tl : col == x2 ? tr : top;
      } else if (row == y2) {
        ch = col == x1 ? bl : col == x2 ? br : bottom;
      } else {
        ch = (col == x1 || col == x2) ? side : ' ';
      }
      Screen.Set(col, row, ch, attr);
    }
  }
}

}  // namespace

void InitScreen() {
  ColourDisplay = CurrentTerminal().ColourCapable();
  HideCursor();
}

void WriteAt(int col, int row, int width, std::string_view text, std::uint8_t attr) {
  std::string s = PadRight(text.substr(0, std::min<std::size_t>(text.size(), 80)),
                           std::clamp(width, 0, 255), ' ');
  if (s.size() > 80) s.resize(80);
  if (s.empty() || col < 1 || row < 1) return;
  int cell = (row - 1) * ScreenCols + col - 1;
  for (char ch : s) {
    if (cell >= ScreenCols * ScreenRows) break;
    Screen.Bytes[2 * cell] = static_cast<std::uint8_t>(ch);
    Screen.Bytes[2 * cell + 1] = attr;
    ++cell;
  }
}

void FillArea(int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr) {
  for (int row = y1; row <= y2; ++row) {
    for (int col = x1; col <= x2; ++col) Screen.Set(col, row, ch, attr);
  }
}

void SetAttrArea(int x1, int y1, int x2, int y2, std::uint8_t attr) {
  for (int row = y1; row <= y2; ++row) {
    for (int col = x1; col <= x2; ++col) Screen.SetAttr(col, row, attr);
  }
}

void ScrollArea(int x1, int y1, int x2, int y2, std::uint8_t attr, int lines) {
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, ScreenCols);
  y2 = std::min(y2, ScreenRows);
  if (lines == 0 || x1 > x2 || y1 > y2) return;
  const int height = y2 - y1 + 1;
  const int n = std::min(lines < 0 ? -lines : lines, height);
  auto copyRow = [&](int from, int to) {
    for (int col = x1; col <= x2; ++col)
      Screen.Set(col, to, Screen.Char(col, from), Screen.Attr(col, from));
  };
  if (lines < 0) {
    for (int row = y1; row <= y2 - n; ++row) copyRow(row + n, row);
    FillArea(x1, y2 - n + 1, x2, y2, ' ', attr);
  } else {
    for (int row = y2; row >= y1 + n; --row) copyRow(row - n, row);
    FillArea(x1, y1, x2, y1 + n - 1, ' ', attr);
  }
}

void SetCursorPos(int col, int row) {
  Cursor.Col = col;
  Cursor.Row = row;
}

void SetCursorShape(bool insert) {
  Cursor.Insert = insert;
  Cursor.Visible = true;
}

void HideCursor() {
  Cursor.Visible = false;
}

void SaveScreen(ScreenSave& area) {
  area = Screen.Bytes;
}

namespace {
std::uint64_t screenRestores = 0;
}  // namespace

void RestoreScreen(const ScreenSave& area) {
  if (Screen.Bytes != area) ++screenRestores;
  Screen.Bytes = area;
}

std::uint64_t ScreenRestores() {
  return screenRestores;
}

void DrawShadow(int x1, int y1, int x2, int y2) {
  SetAttrArea(x1 + 2, y2 + 1, x2 + 2, y2 + 1, 0x08);
  SetAttrArea(x2 + 1, y1 + 1, x2 + 2, y2 + 1, 0x08);
}

void DrawBox(int x1, int y1, int x2, int y2, std::uint8_t attr, int style, bool shadow) {
  const std::uint8_t* f = BoxFrames[std::clamp(style, 0, 4)];
  DrawFrame(x1, y1, x2, y2, attr, f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
  if (shadow) DrawShadow(x1, y1, x2, y2);
}

void DrawMenuBox(int x1, int y1, int x2, int y2, std::uint8_t attr, int style, bool footerLine) {
  const std::uint8_t* f = MenuFrames[std::clamp(style, 0, 3)];
  DrawFrame(x1, y1, x2, y2, attr, f[0], f[1], f[2], f[3], f[4], f[5], f[4]);
  auto separator = [&](int row) {
    for (int col = x1; col <= x2; ++col) {
      Screen.Set(col, row, col == x1 ? f[6] : col == x2 ? f[7] : f[4], attr);
    }
  };
  separator(y1 + 2);
  if (footerLine) separator(y2 - 2);
  DrawShadow(x1, y1, x2, y2);
}

std::uint8_t ToggleFrameChar(std::uint8_t ch) {
  return ch >= 0xB3 && ch <= 0xDA ? FrameSwap[ch - 0xB3] : ch;
}

void ToggleFrame(int x1, int y1, int x2, int y2) {
  auto toggle = [](int col, int row) {
    Screen.SetChar(col, row, ToggleFrameChar(Screen.Char(col, row)));
  };
  for (int col = x1; col <= x2; ++col) {
    toggle(col, y1);
    if (y2 != y1) toggle(col, y2);
  }
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    toggle(x1, row);
    if (x2 != x1) toggle(x2, row);
  }
}

void PresentScreen() {
  CurrentTerminal().Present(Screen, Cursor);
}

}  // namespace festra
