// Window files: full-screen images painted in advance, each with the rectangle
// that forms the window (fPrint.WIN holds the printer forms). A window is
// drawn over the screen and the screen under it put back when the form closes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/screen_buffer.h"

namespace festra {

constexpr std::size_t WindowRecordSize = 5 + ScreenBytes;

// One record of a window file. With ColourIndexes set, the attribute bytes
// inside the rectangle are colour scheme entries 1..11, so that one file looks
// right in colour and in monochrome.
struct WindowRecord {
  std::uint8_t X1 = 1;
  std::uint8_t Y1 = 1;
  std::uint8_t X2 = ScreenCols;
  std::uint8_t Y2 = ScreenRows;
  std::uint8_t ColourIndexes = 0;
  std::array<std::uint8_t, ScreenBytes> Image{};
};

std::array<std::uint8_t, WindowRecordSize> EncodeWindowRecord(const WindowRecord& w);
WindowRecord DecodeWindowRecord(std::span<const std::uint8_t, WindowRecordSize> bytes);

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
