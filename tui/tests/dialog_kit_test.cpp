// The pieces the dialogs share: the leave questions and the form-field ring.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_terminal.h"
#include "tui/form_field_cycle.h"
#include "tui/leave_questions.h"
#include "tui/screen.h"
#include "tui/screen_guard.h"

namespace festra {
namespace {

using testing::FindText;
using testing::ResetUserInterface;
using testing::ScreenText;
using testing::ScriptedTerminal;

// Each way out with and without changes: which question, its preselected
// answer (Enter takes it, Up then Enter takes Yes, Down then Enter No), and
// what the dialog does after it. The screen is the same after as before.
TEST(LeaveQuestions, AskWhatEachWayOutNeeds) {
  struct Case {
    LeaveBy how;
    bool changed;
    KeyCode answer;        // 0: no question is asked
    std::string question;  // empty: none
    LeaveAction action;
  } cases[] = {
      {LeaveBy::Cancel, false, 0, "", LeaveAction::Leave},
      {LeaveBy::Ok, false, 0, "", LeaveAction::Leave},
      {LeaveBy::Esc, false, 0, "", LeaveAction::Leave},
      {LeaveBy::Cancel, true, KeyEnter, "Exit Without Saving. Are you sure?", LeaveAction::Stay},
      {LeaveBy::Cancel, true, KeyUp, "Exit Without Saving. Are you sure?", LeaveAction::Discard},
      {LeaveBy::Ok, true, KeyEnter, "Saving New Data. Are you sure?", LeaveAction::Save},
      {LeaveBy::Ok, true, KeyDown, "Saving New Data. Are you sure?", LeaveAction::Discard},
      {LeaveBy::Esc, true, KeyEnter, "Exiting Without Saving. Are you sure?", LeaveAction::Stay},
      {LeaveBy::Esc, true, KeyUp, "Exiting Without Saving. Are you sure?", LeaveAction::Leave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question + (c.answer == KeyUp ? " Yes" : c.answer == KeyDown ? " No" : ""));
    ResetUserInterface();
    ScriptedTerminal term;
    const ScreenBuffer before = Screen;
    if (c.answer != 0) {
      term.Check([&c](const ScreenBuffer& s) {
        EXPECT_NE(FindText(s, c.question).first, 0) << ScreenText(s);
      });
      if (c.answer != KeyEnter) term.Key(c.answer);
      term.Key(KeyEnter);
    }
    EXPECT_EQ(AskLeave(c.how, c.changed), c.action);
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Screen, before);
  }
}

TEST(LeaveQuestions, TheSaveQuestionIsTheDialogsOwn) {
  ResetUserInterface();
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "Saving New Holiday. Are you sure?").first, 0) << ScreenText(s);
  });
  term.Key(KeyEnter);
  EXPECT_EQ(AskLeave(LeaveBy::Ok, true, {.SavePrompt = "Saving New Holiday. Are you sure?"}),
            LeaveAction::Save);
}

TEST(FormFieldCycle, UpDownAndEnterGoRoundTheRing) {
  struct Case {
    int field;
    KeyCode key;
    int next;
  } cases[] = {
      {1, KeyDown, 2}, {4, KeyDown, 1}, {2, KeyEnter, 3},     {4, KeyEnter, 1}, {3, KeyUp, 2},
      {1, KeyUp, 4},   {2, KeyEsc, 2},  {2, KeyCtrlEnter, 2}, {3, 'x', 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextFormField(c.field, 4, c.key), c.next) << c.field << " " << c.key;
  }
}

TEST(ScreenGuard, PutsTheScreenBackOnceEvenWhenRestoredEarly) {
  ResetUserInterface();
  const ScreenBuffer before = Screen;
  {
    ScreenGuard guard;
    WriteAt(1, 1, 5, "first", 0x07);
    guard.Restore();
    EXPECT_EQ(Screen, before);
    WriteAt(1, 1, 5, "after", 0x07);  // drawn after the early restore: stays
  }
  EXPECT_EQ(Screen.RowBytes(1, 1, 5), "after");
}

}  // namespace
}  // namespace festra
