#include "tui/input.h"

#include <deque>

#include "platform/terminal/terminal.h"
#include "tui/beep.h"
#include "tui/screen.h"

namespace festra {

bool ExtendedKey = false;
bool MousePending = false;
MouseEventRecord MouseEvent;
MouseQueueState MouseQueue;

namespace {

constexpr std::size_t KeyBufferSize = 256;
// In the key buffer: a key the terminal refused, which sounds the error beep
// when its turn comes and reaches no dialog.
constexpr std::uint16_t RefusedKey = 0xFFFF;

std::deque<std::uint16_t> keyBuffer;
bool mousePresent = false;
bool pointerVisible = false;
// The callback's memory of the buttons between events.
bool leftDown = false, rightDown = false, bothDown = false;
// A button went down while a wait showed this many screen restores: when a
// dialog has gone since (the press ended a message box or another wait), the
// release is no click for what lies beneath.
bool pressWatched = false;
std::uint64_t restoresAtPress = 0;

void Dispatch(const TerminalInput& in) {
  if (in.kind == TerminalInput::Kind::Mouse) {
    if (mousePresent) MouseCallback(in.Col, in.Row, in.Buttons, in.Wheel);
  } else if (keyBuffer.size() < KeyBufferSize) {
    keyBuffer.push_back(in.kind == TerminalInput::Kind::Refused ? RefusedKey : in.Bios);
  }
}

// Refused keys at the front of the buffer: each sounds the error beep and goes.
void DropRefused() {
  while (!keyBuffer.empty() && keyBuffer.front() == RefusedKey) {
    keyBuffer.pop_front();
    ErrorBeep();
  }
}

// True when MouseEvent, just taken, is the release of a press whose wait
// ended with a dialog gone: it is dropped. A release that still leaves a
// button down keeps that button, without its click.
bool ReleaseAfterEndedWait() {
  MouseEventRecord& e = MouseEvent;
  const bool down = e.LeftDown || e.RightDown || e.BothDown;
  const bool click = e.LeftClick || e.RightClick || e.BothClick;
  bool drop = false;
  if (click && pressWatched && ScreenRestores() != restoresAtPress) {
    e.LeftClick = e.RightClick = e.BothClick = false;
    drop = !down;
  }
  if (!down)
    pressWatched = false;
  else if (!pressWatched) {
    pressWatched = true;
    restoresAtPress = ScreenRestores();
  }
  return drop;
}

void Pump() {
  while (auto in = CurrentTerminal().ReadInput(false)) Dispatch(*in);
}

}  // namespace

void ResetInputState() {
  ExtendedKey = false;
  MouseQueue = MouseQueueState{};
  keyBuffer.clear();
  leftDown = rightDown = bothDown = false;
  pressWatched = false;
  pointerVisible = false;
  MousePending = false;
  MouseEvent = MouseEventRecord{};
  mousePresent = false;
}

void InitInput() {
  ResetInputState();
  mousePresent = CurrentTerminal().MouseAvailable();
}

KeyCode NormaliseKey(std::uint16_t bios, bool& extended) {
  std::uint8_t ah = static_cast<std::uint8_t>(bios >> 8);
  const std::uint8_t al = static_cast<std::uint8_t>(bios & 0xFF);
  if (al >= 0x20 && al <= 0x7E) ah = 0;
  extended = ah != 0 && !(al >= 0x01 && al <= 0x1F);
  if (al == 0x0D) ah = 0x1C;
  return static_cast<KeyCode>(ah << 8 | al);
}

bool KeyWaiting() {
  Pump();
  DropRefused();
  return !keyBuffer.empty();
}

KeyCode ReadRawKey() {
  for (DropRefused(); keyBuffer.empty(); DropRefused()) {
    PresentScreen();
    if (auto in = CurrentTerminal().ReadInput(true)) Dispatch(*in);
  }
  const std::uint16_t bios = keyBuffer.front();
  keyBuffer.pop_front();
  return NormaliseKey(bios, ExtendedKey);
}

KeyCode GetKey() {
  ShowMouse();
  MousePending = false;
  KeyCode result = 0;
  for (;;) {
    if (KeyWaiting()) {
      ShowMouse();
      result = ReadRawKey();
      HideMouse();
      break;
    }
    MousePending = TakeMouseEvent();
    if (MousePending && ReleaseAfterEndedWait()) {
      MousePending = false;
      continue;  // the next event, if one is queued
    }
    if (MousePending) break;
    PresentScreen();
    if (auto in = CurrentTerminal().ReadInput(true)) Dispatch(*in);
  }
  HideMouse();
  return result;
}

void ShowMouse() {
  if (mousePresent && !pointerVisible) pointerVisible = true;
}

void HideMouse() {
  if (mousePresent && pointerVisible) pointerVisible = false;
}

void SetMousePointer(std::uint16_t, std::uint16_t) {
  // The terminal draws its own pointer; there is no text-mode mask to set.
}

bool MousePresent() {
  return mousePresent;
}
bool MouseVisible() {
  return pointerVisible;
}

void MouseCallback(int col, int row, std::uint8_t buttons, int wheel) {
  MouseEventRecord e;
  e.Col = static_cast<std::int16_t>(col);
  e.Row = static_cast<std::int16_t>(row);
  e.Wheel = static_cast<std::int8_t>(wheel < 0 ? -1 : wheel > 0 ? 1 : 0);
  auto track = [buttons](std::uint8_t state, bool& down, bool& click) {
    if (buttons == state) {
      down = true;
      click = false;
    } else {
      click = down;
      down = false;
    }
  };
  if (e.Wheel == 0) {  // the wheel leaves the buttons as they were
    track(1, leftDown, e.LeftClick);
    track(2, rightDown, e.RightClick);
    track(3, bothDown, e.BothClick);
  }
  e.LeftDown = leftDown;
  e.RightDown = rightDown;
  e.BothDown = bothDown;

  MouseQueue.Slots[MouseQueue.WriteIndex] = e;
  MouseQueue.WriteIndex = MouseQueue.WriteIndex == MouseQueueSlots ? 1 : MouseQueue.WriteIndex + 1;
  if (MouseQueue.WriteIndex == MouseQueue.ReadIndex) {
    MouseQueue.WriteIndex =
        MouseQueue.WriteIndex == 1 ? MouseQueueSlots : MouseQueue.WriteIndex - 1;
  }
}

bool TakeMouseEvent() {
  if (MouseQueue.ReadIndex == MouseQueue.WriteIndex) {
    MouseEvent = MouseEventRecord{};
    return false;
  }
  MouseEvent = MouseQueue.Slots[MouseQueue.ReadIndex];
  MouseQueue.ReadIndex = MouseQueue.ReadIndex == MouseQueueSlots ? 1 : MouseQueue.ReadIndex + 1;
  return true;
}

}  // namespace festra
