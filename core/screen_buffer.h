// The 80 x 25 text screen: code page 437 character byte, then attribute byte,
// for every cell, row after row. Everything the program shows is drawn here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace festra {

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenBytes = ScreenCols * ScreenRows * 2;

// The attribute bit that makes a cell blink: a form shows the field it waits
// on this way, and a click on a blinking cell opens that field's menu.
constexpr std::uint8_t BlinkAttribute = 0x80;

struct ScreenBuffer {
  std::array<std::uint8_t, ScreenBytes> Bytes{};

  static bool Inside(int col, int row) {
    return col >= 1 && col <= ScreenCols && row >= 1 && row <= ScreenRows;
  }
  static int Offset(int col, int row) { return 2 * ((row - 1) * ScreenCols + col - 1); }
  std::uint8_t Char(int col, int row) const {
    return Inside(col, row) ? Bytes[Offset(col, row)] : 0;
  }
  std::uint8_t Attr(int col, int row) const {
    return Inside(col, row) ? Bytes[Offset(col, row) + 1] : 0;
  }
  void Set(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    if (!Inside(col, row)) return;
    Bytes[Offset(col, row)] = ch;
    Bytes[Offset(col, row) + 1] = attr;
  }
  void SetChar(int col, int row, std::uint8_t ch) {
    if (Inside(col, row)) Bytes[Offset(col, row)] = ch;
  }
  void SetAttr(int col, int row, std::uint8_t attr) {
    if (Inside(col, row)) Bytes[Offset(col, row) + 1] = attr;
  }
  // The characters of columns `from` to `to` of a row, as code page 437 bytes.
  std::string RowBytes(int row, int from = 1, int to = ScreenCols) const;
  bool operator==(const ScreenBuffer&) const = default;
};

}  // namespace festra
