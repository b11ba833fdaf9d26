/*
 * Turns a screen of characters and attributes into the bytes that make a terminal show it. Render
 * compares the new frame with the last one, sends each changed cell through Cell, which moves,
 * sets the attribute and picks the character set before the glyph, and then settles the cursor.
 * The renderer remembers the terminal's position, attribute, set and cursor as it builds the
 * string, so each returned string has to reach the terminal whole and in order. RenderLines uses
 * the same attribute logic but keeps no state between calls.
 */
#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>

namespace festra {

namespace {

// CGA colour order (blue 1, green 2, cyan 3, red 4, ...) to ANSI order (red 1, green 2, ...).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// Looks are compared instead of attributes: 0x07 and 0x02 both come out plain here, so a change
// between them sends nothing.
struct MonoLook {
  bool Bold, Dim, Underline, Reverse, Blink;
  bool operator==(const MonoLook&) const = default;
};

// The monochrome display's looks: a light background is reverse video, colour 1
// underlined, the intensity bit bold, dark grey (the shadow) dim.
MonoLook MonoOf(int attr) {
  // An unknown attribute counts as the plain look, so a plain cell after it needs no sequence.
  if (attr < 0) return {};
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  MonoLook look{};
  look.Reverse = bg != 0;
  // The intensity bit alone (0x08) is not bold; 0x09 on black is bold and underlined.
  look.Bold = (fg & 0x08) != 0 && (fg & 0x07) != 0;
  look.Dim = !look.Reverse && fg == 0x08;
  look.Underline = !look.Reverse && (fg & 0x07) == 1;
  look.Blink = (attr & BlinkAttribute) != 0;
  return look;
}

void AddParam(std::string& out, int n) {
  if (!out.empty()) out.push_back(';');
  AppendNumber(out, n);
}

}  // namespace

// Returns the parameters alone, without ESC [ and "m", or an empty string when nothing has to
// change. A negative `from` means the current attribute is not known.
std::string SgrChange(int from, std::uint8_t to, bool colour) {
  std::string out;
  if (from == to) return out;
  if (!colour) {
    const MonoLook a = MonoOf(from), b = MonoOf(to);
    if (a == b) return out;
    // Looks are only ever added below, so the old one is cleared first: 0x07 to 0x70 gives "0;7",
    // and back again gives "0".
    if (from >= 0) out = "0";
    if (b.Bold) AddParam(out, 1);
    if (b.Dim) AddParam(out, 2);
    if (b.Underline) AddParam(out, 4);
    if (b.Blink) AddParam(out, 5);
    if (b.Reverse) AddParam(out, 7);
    return out;
  }
  const bool known = from >= 0;
  const bool blinkFrom = known && (from & BlinkAttribute) != 0;
  const bool blinkTo = (to & BlinkAttribute) != 0;
  if (blinkFrom != blinkTo) AddParam(out, blinkTo ? 5 : 25);
  // With blink unchanged, 0x07 to 0x1F gives "97;44": bright white from the intensity bit, then
  // blue behind it.
  if (!known || (from & 0x0F) != (to & 0x0F))
    AddParam(out, ((to & 0x08) ? 90 : 30) + AnsiColour[to & 0x07]);
  if (!known || (from & 0x70) != (to & 0x70)) AddParam(out, 40 + AnsiColour[(to >> 4) & 0x07]);
  return out;
}

// Swaps the two colours and keeps blink. The intensity bit is lost, as the background has no room
// for it: 0x1F becomes 0x71.
std::uint8_t InverseAttr(std::uint8_t attr) {
  return static_cast<std::uint8_t>((attr & BlinkAttribute) | (attr & 0x07) << 4 |
                                   (attr >> 4 & 0x07));
}

namespace {

constexpr const char* GraphicsOn = "\033(0";   // DEC special graphics set
constexpr const char* GraphicsOff = "\033(B";  // US-ASCII set

}  // namespace

void Renderer::UseGraphics(std::string& out, bool graphics) {
  if (graphics_ == graphics) return;
  out += graphics ? GraphicsOn : GraphicsOff;
  graphics_ = graphics;
}

void Renderer::SetAttr(std::string& out, std::uint8_t attr) {
  if (attr_ == attr) return;
  const std::string sgr = SgrChange(attr_, attr, options_.Colour);
  if (!sgr.empty()) out += "\033[" + sgr + "m";
  attr_ = attr;
}

void Renderer::MoveTo(std::string& out, int col, int row, const ScreenBuffer& screen) {
  if (row_ == row && col_ == col) return;
  if (row_ == row && col_ > 0 && col > col_) {
    const int gap = col - col_;
    // The length of ESC [ n C, whose number is left out for a gap of 1. A gap of 4 costs 4 bytes,
    // so four one-byte glyphs are written again, while five (5 bytes against 4) are skipped.
    const std::size_t moveCost = gap == 1 ? 3 : 3 + std::to_string(gap).size();
    // A few unchanged cells in the current attribute are cheaper to write again.
    std::string again;
    bool same = attr_ >= 0;
    for (int c = col_; same && c < col; ++c) {
      const Glyph& g = options_.Charset.Show(screen.Char(c, row));
      same = screen.Attr(c, row) == attr_ && g.Graphics == graphics_ && !g.Inverse;
      again += g.Bytes;
    }
    if (same && again.size() <= moveCost) {
      out += again;
    } else {
      out += "\033[";
      if (gap > 1) AppendNumber(out, gap);
      out += 'C';  // cursor forward
    }
    col_ = col;
    return;
  }
  // The test of col_ matters after the right margin, where position 0, 0 would make row 1 look
  // like the next row.
  if (col == 1 && row == row_ + 1 && col_ > 0) {
    out += "\r\n";
  } else {
    out += "\033[";
    // Omitted numbers count as 1, so home is ESC [ H and the start of row 5 is ESC [ 5 H.
    if (row != 1 || col != 1) AppendNumber(out, row);
    if (col != 1) {
      out += ';';
      AppendNumber(out, col);
    }
    out += 'H';  // cursor position
  }
  col_ = col;
  row_ = row;
}

void Renderer::Cell(std::string& out, const ScreenBuffer& screen, int col, int row) {
  MoveTo(out, col, row, screen);
  const Glyph& g = options_.Charset.Show(screen.Char(col, row));
  SetAttr(out, g.Inverse ? InverseAttr(screen.Attr(col, row)) : screen.Attr(col, row));
  UseGraphics(out, g.Graphics);
  out += g.Bytes;
  if (col == ScreenCols) {
    col_ = row_ = 0;  // the right margin: where the next glyph goes depends on the terminal
  } else {
    col_ = col + 1;
  }
}

std::string Renderer::Render(const ScreenBuffer& screen, const CursorState& cursor) {
  std::string out;
  const bool full = !valid_;
  if (full) {
    out += "\033[0m\033[H\033[2J";  // default colours, home, clear
    // The reset leaves the terminal's own colours, which match no attribute, so the first cell
    // sets its colours in full.
    attr_ = -1;
    col_ = row_ = 1;
  }
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      // A cell is two bytes, and a change in either one draws it again.
      const int at = ScreenBuffer::Offset(col, row);
      if (!full && screen.Bytes[at] == shown_.Bytes[at] &&
          screen.Bytes[at + 1] == shown_.Bytes[at + 1])
        continue;
      if (cursorKnown_ && cursorVisible_) {
        out += "\033[?25l";  // no cursor running over the screen while it is drawn
        cursorVisible_ = false;
      }
      Cell(out, screen, col, row);
    }
  }
  UseGraphics(out, false);  // whatever is written next finds the normal set
  shown_ = screen;
  valid_ = true;

  // A new shape waits until the cursor is visible; a hidden one leaves shape_ as it was.
  if (cursor.Visible && options_.CursorShapes && shape_ != (cursor.Insert ? 1 : 0)) {
    if (options_.LinuxConsole)
      out += cursor.Insert ? "\033[?6c" : "\033[?2c";  // console: block, underline
    else
      out += cursor.Insert ? "\033[1 q" : "\033[3 q";  // blinking block, blinking underline
    shape_ = cursor.Insert ? 1 : 0;
  }
  // The cursor rests where the dialog put it, hidden or not: screen readers
  // and braille displays follow it to the current item.
  const int col = std::clamp(cursor.Col, 1, ScreenCols);
  const int row = std::clamp(cursor.Row, 1, ScreenRows);
  // After a glyph in the last column the position is 0, 0, so the cursor is always placed anew.
  if (col_ != col || row_ != row) {
    if (cursorKnown_ && cursorVisible_ && !cursor.Visible) {
      out += "\033[?25l";  // hidden before it moves away
      cursorVisible_ = false;
    }
    out += "\033[";
    AppendNumber(out, row);
    out += ';';
    AppendNumber(out, col);
    out += 'H';
    col_ = col;
    row_ = row;
  }
  if (cursor.Visible && (!cursorKnown_ || !cursorVisible_))
    out += "\033[?25h";
  else if (!cursor.Visible && (!cursorKnown_ || cursorVisible_))
    out += "\033[?25l";
  cursorKnown_ = true;
  cursorVisible_ = cursor.Visible;
  return out;
}

std::string RenderLines(const ScreenBuffer& screen, int first, int last,
                        const RenderOptions& options) {
  std::string out;
  // Rows outside the screen are left out, and a `first` beyond `last` gives an empty string.
  for (int row = std::max(first, 1); row <= std::min(last, ScreenRows); ++row) {
    // Each line starts from an unknown attribute and ends with the normal set and a reset, so it
    // does not depend on the line before it.
    int attr = -1;
    bool graphics = false;
    for (int col = 1; col <= ScreenCols; ++col) {
      const Glyph& g = options.Charset.Show(screen.Char(col, row));
      const std::uint8_t a = g.Inverse ? InverseAttr(screen.Attr(col, row)) : screen.Attr(col, row);
      const std::string sgr = SgrChange(attr, a, options.Colour);
      if (!sgr.empty()) out += "\033[" + sgr + "m";
      attr = a;
      if (g.Graphics != graphics) out += g.Graphics ? GraphicsOn : GraphicsOff;
      graphics = g.Graphics;
      out += g.Bytes;
    }
    if (graphics) out += GraphicsOff;
    out += "\033[0m\n";
  }
  return out;
}

}  // namespace festra
