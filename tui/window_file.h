// Window files: full-screen images painted in advance, each with the rectangle
// that forms the window (fPrint.WIN holds the printer forms). A window is
// drawn over the screen and the screen under it put back when the form closes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/screen_buffer.h"
#include "core/window_record.h"

namespace festra {

// The rectangle and the screen as it was before the window was drawn, laid
// out like a record (byte 4 unused).
using WindowSaveArea = std::array<std::uint8_t, WindowRecordSize>;

// Colour index 1..11 is scheme entry 1..11; anything else is 0x07.
std::uint8_t WindowPalette(std::uint8_t index);

// Draws window `windowNumber` of `fileName` + ".WIN", keeping the screen in
// `saveArea`. A missing file or a window that cannot be read or lies off the
// screen stops the program with its line.
void OpenWindow(std::uint8_t windowNumber, std::string_view fileName, WindowSaveArea& saveArea);
// Puts back the part of the screen under the window opened into `saveArea`.
void RestoreWindow(const WindowSaveArea& saveArea);

}  // namespace festra
