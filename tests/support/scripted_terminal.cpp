/*
 * Plays a prepared script of input to the user interface in place of a real terminal and records
 * what it shows and beeps. The chained methods append steps to script_, ReadInput consumes them
 * from the front, and Present supplies the screen that queued checks examine. A test therefore
 * queues its whole script before it runs the code that reads input. The free functions search a
 * screen for text or attributes.
 */
#include "tests/support/scripted_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/cp437.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/pick_menu.h"
#include "tui/run_state.h"
#include "tui/screen.h"
#include "util/run_state.h"

namespace festra::testing {

ScriptedTerminal::ScriptedTerminal(bool colour, bool mouse) : colour_(colour), mouse_(mouse) {
  SetTerminal(this);
  InitInput();
}

// Withdraws the pointer registered by the constructor, which would otherwise outlive the object.
ScriptedTerminal::~ScriptedTerminal() {
  SetTerminal(nullptr);
}

ScriptedTerminal& ScriptedTerminal::Key(std::uint16_t bios) {
  Step s{Step::Kind::Input, {}, {}};
  s.input.kind = TerminalInput::Kind::Key;
  s.input.Bios = bios;
  script_.push_back(std::move(s));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Refused() {
  Step s{Step::Kind::Input, {}, {}};
  s.input.kind = TerminalInput::Kind::Refused;
  script_.push_back(std::move(s));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Keys(std::initializer_list<std::uint16_t> keys) {
  for (auto k : keys) Key(k);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Type(const std::string& text) {
  // The unsigned type keeps bytes from 0x80 positive: 0xE9 becomes key 0x00E9, where a signed char
  // would give 0xFFE9.
  for (unsigned char c : text) Key(c);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Mouse(int col, int row, std::uint8_t buttons) {
  Step s{Step::Kind::Input, {}, {}};
  s.input.kind = TerminalInput::Kind::Mouse;
  s.input.Col = col;
  s.input.Row = row;
  s.input.Buttons = buttons;
  script_.push_back(std::move(s));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Wheel(int col, int row, int notches) {
  // Queues one event per notch, so -3 gives three events with Wheel -1, and 0 queues nothing.
  for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
    Mouse(col, row, 0);
    script_.back().input.Wheel = notches < 0 ? -1 : 1;
  }
  return *this;
}

ScriptedTerminal& ScriptedTerminal::LeftClick(int col, int row) {
  return Mouse(col, row, 1).Mouse(col, row, 0);
}

ScriptedTerminal& ScriptedTerminal::RightClick(int col, int row) {
  return Mouse(col, row, 2).Mouse(col, row, 0);
}

ScriptedTerminal& ScriptedTerminal::Check(std::function<void(const ScreenBuffer&)> check) {
  script_.push_back(Step{Step::Kind::Check, {}, std::move(check)});
  return *this;
}

// Marks a pause: a polling read stops here and finds no input, while a waiting read steps over it.
// With a key on either side, a poll after the first key returns nothing and the next waiting read
// returns the second.
ScriptedTerminal& ScriptedTerminal::Idle() {
  script_.push_back(Step{Step::Kind::Idle, {}, {}});
  return *this;
}

int ScriptedTerminal::Beeps(int hz) const {
  return static_cast<int>(std::count(beeps_.begin(), beeps_.end(), hz));
}

void ScriptedTerminal::Present(const ScreenBuffer& screen, const CursorState& cursor) {
  // Only the latest screen is kept; one replaced before the next waiting read reaches neither a
  // check nor snapshots_.
  last_ = screen;
  cursor_ = cursor;
}

std::optional<TerminalInput> ScriptedTerminal::ReadInput(bool wait) {
  if (!wait) {
    // A poll never passes a Check or Idle step, so input queued behind one stays put until a
    // waiting read.
    if (script_.empty() || script_.front().kind != Step::Kind::Input) return std::nullopt;
    TerminalInput in = script_.front().input;
    script_.pop_front();
    return in;
  }
  // One snapshot per waiting read, taken before any check runs and even when the script has run
  // out.
  snapshots_.push_back(last_);
  for (;;) {
    // Throwing ends a program loop that would otherwise wait forever; checks at the end of the
    // script have run by then.
    if (script_.empty()) throw ScriptExhausted();
    Step step = std::move(script_.front());
    script_.pop_front();
    switch (step.kind) {
      case Step::Kind::Check:
        step.check(last_);
        break;
      case Step::Kind::Idle:
        break;
      case Step::Kind::Input:
        return step.input;
    }
  }
}

void ScriptedTerminal::Beep(int hz, int) {
  beeps_.push_back(hz);
}

std::string RowText(const ScreenBuffer& screen, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += Cp437ToUtf8(screen.Char(c, row));
  return out;
}

std::string ScreenText(const ScreenBuffer& screen) {
  std::string out;
  for (int r = 1; r <= ScreenRows; ++r) out += RowText(screen, r) + "\n";
  return out;
}

std::pair<int, int> FindText(const ScreenBuffer& screen, const std::string& text) {
  // In CP437 each character is one byte, so a byte offset in the row plus 1 is the column.
  // Searching UTF-8 would shift the column after any non-ASCII character.
  const std::string bytes = Utf8ToCp437(text);
  for (int r = 1; r <= ScreenRows; ++r) {
    const std::string row = screen.RowBytes(r);
    const auto at = row.find(bytes);
    if (at != std::string::npos) return {static_cast<int>(at) + 1, r};
  }
  return {0, 0};
}

bool Shows(const ScreenBuffer& screen, const std::string& text) {
  return FindText(screen, text).first != 0;
}

std::pair<int, int> AttrSpan(const ScreenBuffer& screen, int row, std::uint8_t attr) {
  std::pair<int, int> span{0, 0};
  for (int col = 1; col <= ScreenCols; ++col) {
    // Gaps go unnoticed: matches in columns 5, 6 and 9 give {5, 9}, and no match leaves {0, 0}.
    if (screen.Attr(col, row) != attr) continue;
    if (span.first == 0) span.first = col;
    span.second = col;
  }
  return span;
}

ScriptedTerminal& ExpectMessage(ScriptedTerminal& term, const std::string& text,
                                std::uint16_t closeKey) {
  // The check and the key are served by the same waiting read. `text` is captured by value because
  // the check runs later, and EXPECT lets the closing key follow even when the message is missing.
  return term
      .Check([text](const ScreenBuffer& s) {
        EXPECT_NE(FindText(s, text).first, 0) << "expected the message '" << text << "' on\n"
                                              << ScreenText(s);
      })
      .Key(closeKey);
}

void ResetUserInterface(bool colour) {
  ResetUtilState();
  ResetTuiState();
  // Set after both resets, so the requested value is the one that stands.
  ColourDisplay = colour;
  if (colour) ApplyColourValues();
}

}  // namespace festra::testing
