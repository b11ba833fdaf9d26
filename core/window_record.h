// One record of a window file: a full-screen image painted in advance and the
// rectangle of it that forms the window. The text UI draws windows from these
// records; the sample generator writes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

// Where the fields lie in a record (and in the save area laid out like one).
inline constexpr std::size_t WinX1 = 0;
inline constexpr std::size_t WinY1 = 1;
inline constexpr std::size_t WinX2 = 2;
inline constexpr std::size_t WinY2 = 3;
inline constexpr std::size_t WinColourIndexes = 4;
inline constexpr std::size_t WinImage = 5;
static_assert(WinImage + ScreenBytes == WindowRecordSize);

}  // namespace festra
