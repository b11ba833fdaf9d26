#include "core/window_record.h"

#include <algorithm>

namespace festra {

std::array<std::uint8_t, WindowRecordSize> EncodeWindowRecord(const WindowRecord& w) {
  std::array<std::uint8_t, WindowRecordSize> b{};
  b[WinX1] = w.X1;
  b[WinY1] = w.Y1;
  b[WinX2] = w.X2;
  b[WinY2] = w.Y2;
  b[WinColourIndexes] = w.ColourIndexes;
  std::copy(w.Image.begin(), w.Image.end(), b.begin() + WinImage);
  return b;
}

WindowRecord DecodeWindowRecord(std::span<const std::uint8_t, WindowRecordSize> b) {
  WindowRecord w;
  w.X1 = b[WinX1];
  w.Y1 = b[WinY1];
  w.X2 = b[WinX2];
  w.Y2 = b[WinY2];
  w.ColourIndexes = b[WinColourIndexes];
  std::copy_n(b.begin() + WinImage, ScreenBytes, w.Image.begin());
  return w;
}

}  // namespace festra
