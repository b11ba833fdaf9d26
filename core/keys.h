// Key codes as every dialog sees them: scan code in the high byte, character
// in the low byte; a printable character is the character alone.
#pragma once

#include <cstdint>

namespace festra {

using KeyCode = std::uint16_t;

constexpr KeyCode KeyMouse = 0x0000;       // a mouse event ended the wait
constexpr KeyCode KeyClickedOut = 0x0001;  // the line editor was left by a click outside it
constexpr KeyCode KeyEnter = 0x1C0D;
constexpr KeyCode KeyCtrlEnter = 0x1C0A;
constexpr KeyCode KeyEsc = 0x011B;
constexpr KeyCode KeyBackspace = 0x0E08;
constexpr KeyCode KeyTab = 0x0F09;
constexpr KeyCode KeyF1 = 0x3B00;
constexpr KeyCode KeyF3 = 0x3D00;
constexpr KeyCode KeyUp = 0x48E0;
constexpr KeyCode KeyDown = 0x50E0;
constexpr KeyCode KeyLeft = 0x4BE0;
constexpr KeyCode KeyRight = 0x4DE0;
constexpr KeyCode KeyHome = 0x47E0;
constexpr KeyCode KeyEnd = 0x4FE0;
constexpr KeyCode KeyPgUp = 0x49E0;
constexpr KeyCode KeyPgDn = 0x51E0;
constexpr KeyCode KeyIns = 0x52E0;
constexpr KeyCode KeyDel = 0x53E0;

}  // namespace festra
