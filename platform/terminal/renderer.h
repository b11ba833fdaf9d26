// The screen buffer as terminal output. The renderer remembers the frame the
// terminal shows and writes only the cells that changed since, with an SGR only
// where the attribute changes and a cursor move only where the next changed
// cell is not the next one.
#pragma once

#include <cstdint>
#include <string>

#include "core/screen_buffer.h"
#include "platform/locale/terminal_charset.h"
#include "platform/terminal/terminal.h"

namespace festra {

struct RenderOptions {
  bool Colour = true;         // PC colours as SGR colours; otherwise bold, underline, reverse
  TerminalCharset Charset{};  // how each code page 437 character is shown
  bool LinuxConsole = false;  // the console's own cursor-shape sequence
  // May change the cursor's shape (insert and normal): only where the shape
  // found at start can be put back (the console's default, or one the
  // terminal reported).
  bool CursorShapes = false;
};

class Renderer {
 public:
  explicit Renderer(RenderOptions options = {}) : options_(std::move(options)) {}

  // The bytes that turn the frame the terminal shows into `screen` and `cursor`.
  std::string Render(const ScreenBuffer& screen, const CursorState& cursor);
  // Forgets what the terminal shows: the next Render clears it and draws every cell.
  void Invalidate() {
    valid_ = false;
    cursorKnown_ = false;
    shape_ = -1;
  }
  const RenderOptions& Options() const { return options_; }
  void AllowCursorShapes(bool allow) { options_.CursorShapes = allow; }

 private:
  void MoveTo(std::string& out, int col, int row, const ScreenBuffer& screen);
  void SetAttr(std::string& out, std::uint8_t attr);
  void Cell(std::string& out, const ScreenBuffer& screen, int col, int row);
  void UseGraphics(std::string& out, bool graphics);

  RenderOptions options_;
  bool valid_ = false;
  ScreenBuffer shown_;
  int attr_ = -1;          // attribute the terminal draws in; -1 its default
  int col_ = 0, row_ = 0;  // where the terminal's cursor is; 0 when not known
  bool cursorKnown_ = false;
  bool cursorVisible_ = false;
  int shape_ = -1;         // cursor shape shown: 0 normal, 1 insert, -1 not known
  bool graphics_ = false;  // the DEC special graphics set is in use (only within a frame)
};

// The SGR parameters that change the terminal's attribute `from` (-1: its
// default) to `to`, without CSI and 'm'; empty when nothing changes.
std::string SgrChange(int from, std::uint8_t to, bool colour);
// The attribute a solid block is drawn in as a blank: colours swapped, blink kept.
std::uint8_t InverseAttr(std::uint8_t attr);
// Rows `first` to `last` as lines of text with their attributes, each line
// ending in an SGR reset and a newline: for a screen the terminal does not manage.
std::string RenderLines(const ScreenBuffer& screen, int first, int last,
                        const RenderOptions& options);

}  // namespace festra
