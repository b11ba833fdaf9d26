// A terminal for the tests: a script of keys and mouse events goes in, and the
// screen the program showed at every wait for input is kept. Running out of
// script while the program waits fails the test at once.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/screen_buffer.h"
#include "platform/terminal/terminal.h"

namespace festra::testing {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waited for input after the script ended") {}
};

class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(bool colour = false, bool mouse = true);
  ~ScriptedTerminal() override;

  // --- the script ---
  // A key as the keyboard service gives it: KeyEnter, KeyUp, or a character.
  ScriptedTerminal& Key(std::uint16_t bios);
  ScriptedTerminal& Keys(std::initializer_list<std::uint16_t> keys);
  // A key the terminal layer refuses (an Alt key, a character code page 437 lacks).
  ScriptedTerminal& Refused();
  // Each character of `text` as a key.
  ScriptedTerminal& Type(const std::string& text);
  // Raw mouse report: the cell and the buttons held after it (bit 0 left, bit 1 right).
  ScriptedTerminal& Mouse(int col, int row, std::uint8_t buttons);
  // Press and release of one button at a cell (two events).
  ScriptedTerminal& LeftClick(int col, int row);
  ScriptedTerminal& RightClick(int col, int row);
  // Notches of the mouse wheel over a cell: negative up, positive down.
  ScriptedTerminal& Wheel(int col, int row, int notches);
  // Runs `check` when the program next waits for input, on the screen it shows.
  ScriptedTerminal& Check(std::function<void(const ScreenBuffer&)> check);
  // A moment without input: polls that do not wait find nothing until the
  // program waits for input.
  ScriptedTerminal& Idle();

  // --- what the program did ---
  const std::vector<ScreenBuffer>& Snapshots() const { return snapshots_; }
  const ScreenBuffer& LastPresented() const { return last_; }
  const CursorState& LastCursor() const { return cursor_; }
  int Beeps(int hz) const;  // how many tones of that pitch sounded
  int ErrorBeeps() const { return Beeps(355); }
  int MessageBeeps() const { return Beeps(133); }
  bool ScriptDone() const { return script_.empty(); }
  std::size_t Remaining() const { return script_.size(); }

  // --- Terminal ---
  bool ColourCapable() const override { return colour_; }
  bool MouseAvailable() const override { return mouse_; }
  void Present(const ScreenBuffer& screen, const CursorState& cursor) override;
  std::optional<TerminalInput> ReadInput(bool wait) override;
  void Beep(int hz, int ms) override;

 private:
  struct Step {
    enum class Kind { Input, Check, Idle } kind;
    TerminalInput input;
    std::function<void(const ScreenBuffer&)> check;
  };
  std::deque<Step> script_;
  std::vector<ScreenBuffer> snapshots_;
  std::vector<int> beeps_;
  ScreenBuffer last_;
  CursorState cursor_;
  bool colour_;
  bool mouse_;
  Terminal* previous_ = nullptr;
};

// Row `row` of a screen as UTF-8 text (code page 437 glyphs), columns from..to.
std::string RowText(const ScreenBuffer& screen, int row, int from = 1, int to = 80);
// The whole screen as 25 lines of UTF-8 text.
std::string ScreenText(const ScreenBuffer& screen);
// Finds `text` (UTF-8) on the screen; the cell where it starts, or {0,0}.
std::pair<int, int> FindText(const ScreenBuffer& screen, const std::string& text);
// True when `text` (UTF-8) stands anywhere on the screen.
bool Shows(const ScreenBuffer& screen, const std::string& text);
// The first and last column of `row` drawn in `attr`, {0, 0} when none is.
std::pair<int, int> AttrSpan(const ScreenBuffer& screen, int row, std::uint8_t attr);

// --- script pieces ---
// Expects a message box showing `text` at the next wait and closes it with
// `closeKey` (a message box takes any key).
ScriptedTerminal& ExpectMessage(ScriptedTerminal& term, const std::string& text,
                                std::uint16_t closeKey = KeyEnter);

// Moves a menu's bar by keys from the item it is on to item `to`, then Enter.
class Bar {
 public:
  explicit Bar(ScriptedTerminal& term) : term_(term) {}
  Bar& Pick(int to) {
    for (; at_ < to; ++at_) term_.Key(KeyDown);
    for (; at_ > to; --at_) term_.Key(KeyUp);
    term_.Key(KeyEnter);
    return *this;
  }
  // The menu opens again with its bar on the first item.
  void Reset() { at_ = 1; }

 private:
  ScriptedTerminal& term_;
  int at_ = 1;
};

// Puts the helpers and the user interface back to how a run starts
// (ResetUtilState, ResetTuiState), with the colour values when `colour`. The
// working areas reset their own state (<area>/run_state.h). Call it before
// making the terminal, which starts the input layer afresh.
void ResetUserInterface(bool colour = false);

}  // namespace festra::testing
