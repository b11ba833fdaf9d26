#include "tui/input.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_terminal.h"
#include "tui/messages.h"

namespace festra {
namespace {

using testing::ScriptedTerminal;

TEST(Input, NormalisationTable) {
  struct Case {
    std::uint16_t bios;
    KeyCode code;
    bool extended;
  } cases[] = {
      {0x1E61, 0x0061, false},  // 'a'
      {0x1C0D, 0x1C0D, false},  // Enter
      {0xE00D, 0x1C0D, false},  // keypad Enter
      {0x011B, 0x011B, false},  // Esc
      {0x48E0, 0x48E0, true},   // grey Up
      {0x3B00, 0x3B00, true},   // F1
      {0x1C0A, 0x1C0A, false},  // Ctrl+Enter
      {0x0E08, 0x0E08, false},  // Backspace
      {0x0082, 0x0082, false},  // a code page 437 letter without scan code
  };
  for (const auto& c : cases) {
    bool extended = !c.extended;
    EXPECT_EQ(NormaliseKey(c.bios, extended), c.code) << std::hex << c.bios;
    EXPECT_EQ(extended, c.extended) << std::hex << c.bios;
  }
}

TEST(Input, ClickGivesPressThenReleaseEvents) {
  ScriptedTerminal term;
  term.LeftClick(5, 7).Mouse(6, 7, 0);
  EXPECT_EQ(GetKey(), KeyMouse);
  EXPECT_TRUE(MousePending);
  EXPECT_TRUE(MouseEvent.LeftDown);
  EXPECT_FALSE(MouseEvent.LeftClick);
  EXPECT_EQ(GetKey(), KeyMouse);
  EXPECT_TRUE(MouseEvent.LeftClick);
  EXPECT_FALSE(MouseEvent.LeftDown);
  EXPECT_EQ(MouseEvent.Col, 5);
  EXPECT_EQ(MouseEvent.Row, 7);
  EXPECT_EQ(GetKey(), KeyMouse);
  EXPECT_FALSE(MouseEvent.LeftClick);
}

// A notch of the wheel while the left button is held is no click and no
// release: the release after it is still the click.
TEST(Input, WheelLeavesAHeldButtonAlone) {
  ScriptedTerminal term;
  term.Mouse(5, 7, 1).Wheel(5, 7, 1).Mouse(5, 7, 0);
  GetKey();
  EXPECT_EQ(GetKey(), KeyMouse);
  EXPECT_EQ(MouseEvent.Wheel, 1);
  EXPECT_TRUE(MouseEvent.LeftDown);
  EXPECT_FALSE(MouseEvent.LeftClick);
  GetKey();
  EXPECT_EQ(MouseEvent.Wheel, 0);
  EXPECT_TRUE(MouseEvent.LeftClick);
}

TEST(Input, LeftHeldThenRightGivesLeftClickAndBothDown) {
  ScriptedTerminal term;
  term.Mouse(1, 1, 1).Mouse(1, 1, 3);
  GetKey();
  GetKey();
  EXPECT_TRUE(MouseEvent.LeftClick);
  EXPECT_TRUE(MouseEvent.BothDown);
}

TEST(Input, FullQueueDropsTheLateEvents) {
  ScriptedTerminal term;
  for (int i = 1; i <= 105; ++i) MouseCallback(i % 80 + 1, 1 + (i % 25), 0);
  int read = 0;
  while (TakeMouseEvent()) {
    ++read;
    EXPECT_EQ(MouseEvent.Col, read % 80 + 1);
  }
  EXPECT_EQ(read, 99);
  EXPECT_EQ(MouseEvent.Col, 0);  // cleared when empty
}

TEST(Input, QueueIndexesWrapAfterSlotHundred) {
  ScriptedTerminal term;
  int sent = 0, read = 0;
  // Three rounds of 60 carry both indexes past slot 100 and back to 1.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 60; ++i) {
      ++sent;
      MouseCallback(sent % 80 + 1, sent / 80 + 1, 0);
    }
    while (TakeMouseEvent()) {
      ++read;
      ASSERT_EQ(MouseEvent.Col, read % 80 + 1) << read;
      ASSERT_EQ(MouseEvent.Row, read / 80 + 1) << read;
    }
  }
  EXPECT_EQ(read, 180);
  EXPECT_EQ(MouseQueue.ReadIndex, MouseQueue.WriteIndex);
  EXPECT_EQ(MouseQueue.ReadIndex, 181 % MouseQueueSlots);
}

TEST(Input, KeysSetExtendedKeyAndEndAPendingMouseEvent) {
  ScriptedTerminal term;
  term.Key(KeyUp).Key('a').Key(KeyF1).Key(KeyEsc);
  MousePending = true;
  EXPECT_EQ(GetKey(), KeyUp);
  EXPECT_TRUE(ExtendedKey);
  EXPECT_FALSE(MousePending);  // cleared when the wait starts
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_FALSE(ExtendedKey);
  EXPECT_EQ(ReadRawKey(), KeyF1);
  EXPECT_TRUE(ExtendedKey);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());  // looking takes nothing
  EXPECT_EQ(GetKey(), KeyEsc);
  EXPECT_FALSE(ExtendedKey);
  EXPECT_FALSE(KeyWaiting());
}

TEST(Input, PointerShowsOnlyWhileWaiting) {
  for (const bool mouse : {true, false}) {
    ScriptedTerminal term(false, mouse);
    term.Check([mouse](const ScreenBuffer&) { EXPECT_EQ(MouseVisible(), mouse); });
    term.Key('x');
    EXPECT_FALSE(MouseVisible());
    EXPECT_EQ(GetKey(), 'x');
    EXPECT_FALSE(MouseVisible());
    // Showing twice and hiding once hides it: the calls do not nest.
    ShowMouse();
    ShowMouse();
    EXPECT_EQ(MouseVisible(), mouse);
    HideMouse();
    EXPECT_FALSE(MouseVisible());
    EXPECT_EQ(MousePresent(), mouse);
  }
}

TEST(Input, KeysComeBeforeQueuedMouseEventsAndWithoutMouseNoneArrive) {
  ScriptedTerminal term(false, false);
  term.Mouse(3, 3, 1).Key('x');
  EXPECT_EQ(GetKey(), 'x');
  EXPECT_FALSE(MousePending);
  EXPECT_TRUE(term.ScriptDone());
}

TEST(Input, RefusedKeysBeepAndReachNoDialog) {
  ScriptedTerminal term;
  term.Refused().Refused().Key('a').Refused();
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(term.ErrorBeeps(), 2);
  EXPECT_FALSE(KeyWaiting());  // a refused key is no key waiting
  EXPECT_EQ(term.ErrorBeeps(), 3);
}

TEST(Input, ReleaseOfAPressThatClosedABoxIsNoClick) {
  // Within one dialog a press and its release are a click.
  {
    ScriptedTerminal term;
    term.LeftClick(40, 10);
    GetKey();
    EXPECT_TRUE(MouseEvent.LeftDown);
    GetKey();
    EXPECT_TRUE(MouseEvent.LeftClick);
  }
  // A press closes a message box: its release does not close the next box
  // (the same one shown again), and is no event at all for the wait after it.
  ScriptedTerminal term;
  term.Mouse(40, 10, 1).Mouse(40, 10, 0).Key('a');
  ShowMessage("Disk Write Error!");
  ShowMessage("Disk Write Error!");
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(term.MessageBeeps(), 2);
  // Right held after a left press that closed a box: the left release is no
  // click, the right button stays down.
  term.Mouse(40, 10, 1);
  ShowMessage("x");
  term.Mouse(40, 10, 3).Mouse(40, 10, 2);
  EXPECT_EQ(GetKey(), KeyMouse);
  EXPECT_TRUE(MouseEvent.BothDown);
  EXPECT_FALSE(MouseEvent.LeftClick);
  EXPECT_EQ(GetKey(), KeyMouse);
  EXPECT_FALSE(MouseEvent.BothClick);
  EXPECT_TRUE(MouseEvent.RightDown);
}

TEST(Input, RunningOutOfScriptFailsAtOnce) {
  ScriptedTerminal term;
  EXPECT_THROW(GetKey(), testing::ScriptExhausted);
}

}  // namespace
}  // namespace festra
