// Keyboard and mouse: normalised key codes, the mouse event queue, and the one
// wait that ends on either.
#pragma once

#include <array>
#include <cstdint>

#include "core/keys.h"

namespace festra {

struct MouseEventRecord {
  std::int16_t Col = 0;
  std::int16_t Row = 0;
  bool LeftClick = false;
  bool RightClick = false;
  bool BothClick = false;
  bool LeftDown = false;
  bool RightDown = false;
  bool BothDown = false;
  // A notch of the wheel: -1 up, +1 down, 0 none (no click then).
  std::int8_t Wheel = 0;
};

constexpr int MouseQueueSlots = 100;

struct MouseQueueState {
  std::array<MouseEventRecord, MouseQueueSlots + 1> Slots{};  // slots 1..100
  int ReadIndex = 1;
  int WriteIndex = 1;
};

extern bool ExtendedKey;
extern bool MousePending;
extern MouseEventRecord MouseEvent;
extern MouseQueueState MouseQueue;

// Empties the queue and the key buffer and looks for a mouse.
void InitInput();
// The input layer as before InitInput: no keys, no mouse, nothing pending.
void ResetInputState();
// Waits for a key (its code) or a mouse event (0, with MousePending set).
KeyCode GetKey();
// True when a key is waiting; takes nothing and does not wait.
bool KeyWaiting();
// Waits for one key, normalises it and sets ExtendedKey.
KeyCode ReadRawKey();
// Normalises a key as the keyboard service gives it (scan code, character).
KeyCode NormaliseKey(std::uint16_t bios, bool& extended);
void ShowMouse();
void HideMouse();
void SetMousePointer(std::uint16_t screenMask, std::uint16_t cursorMask);
bool MousePresent();
bool MouseVisible();

// The mouse driver's event: pointer cell (from 1) and buttons held after it
// (bit 0 left, bit 1 right), or a notch of the wheel (-1 up, +1 down), which
// changes no button. Converts it and appends it to the queue.
void MouseCallback(int col, int row, std::uint8_t buttons, int wheel = 0);
// Takes the next queued event into MouseEvent; false (and MouseEvent cleared) when empty.
bool TakeMouseEvent();

}  // namespace festra
