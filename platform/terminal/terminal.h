// The seam between the program and whatever shows its screen and reads its keys.
// The real terminal (raw mode, escape sequences) and the scripted terminal of
// the tests both implement it; nothing above the platform layer knows which.
#pragma once

#include <cstdint>
#include <optional>

namespace festra {

struct ScreenBuffer;

struct CursorState {
  int Col = 1;
  int Row = 1;
  bool Visible = false;
  bool Insert = false;  // insert shape (block) instead of the normal one (underline)
};

// One input as the keyboard and mouse services would give it.
struct TerminalInput {
  // Refused: a key no dialog takes (an Alt combination, a character code page
  // 437 lacks); the input layer sounds the error beep for it and goes on waiting.
  enum class Kind { Key, Mouse, Refused };
  Kind kind = Kind::Key;
  // Key: scan code in the high byte and character in the low byte, before the
  // input layer's normalisation (a cursor key has 0xE0 in the low byte).
  std::uint16_t Bios = 0;
  // Mouse: the pointer's cell (from 1) and the buttons held after the event
  // (bit 0 left, bit 1 right).
  int Col = 1;
  int Row = 1;
  std::uint8_t Buttons = 0;
  // Mouse: a notch of the wheel, -1 up (away from the user), +1 down; 0 none.
  int Wheel = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // True when the terminal shows colours (the colour column of the scheme).
  virtual bool ColourCapable() const = 0;
  // True when mouse events can arrive.
  virtual bool MouseAvailable() const = 0;
  // Makes the terminal show `screen` and the cursor.
  virtual void Present(const ScreenBuffer& screen, const CursorState& cursor) = 0;
  // The next input; waits for one when `wait` is true, else gives nothing when
  // none has arrived.
  virtual std::optional<TerminalInput> ReadInput(bool wait) = 0;
  // A tone of `hz` for `ms` milliseconds (a terminal may only ring its bell).
  virtual void Beep(int hz, int ms) = 0;
};

// The terminal the program runs on; set once at start-up (or by a test).
Terminal& CurrentTerminal();
void SetTerminal(Terminal* terminal);

}  // namespace festra
