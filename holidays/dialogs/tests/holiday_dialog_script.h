// Script helpers for the holiday dialogs' tests: answering questions,
// expecting texts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/keys.h"
#include "tests/support/scripted_terminal.h"

namespace festra::testing {

// Expects the question of AskYesNo and answers it (Yes is the first item).
inline void Answer(ScriptedTerminal& term, const std::string& question, bool defaultYes, bool yes) {
  term.Check([question](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, question).first, 0) << "expected '" << question << "' on\n"
                                              << ScreenText(s);
  });
  if (yes != defaultYes) term.Key(yes ? KeyUp : KeyDown);
  term.Key(KeyEnter);
}

// Expects `text` on the screen at the next wait, on row `row` unless 0.
inline void ExpectOnScreen(ScriptedTerminal& term, const std::string& text, int row = 0) {
  term.Check([text, row](const ScreenBuffer& s) {
    const auto at = FindText(s, text);
    EXPECT_NE(at.first, 0) << "expected '" << text << "' on\n" << ScreenText(s);
    if (row != 0 && at.first != 0) {
      EXPECT_EQ(at.second, row) << text;
    }
  });
}

}  // namespace festra::testing
