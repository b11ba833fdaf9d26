// The one-line editor every dialog uses to type a text or a number.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/keys.h"

namespace festra {

enum FieldType : std::uint8_t {
  FieldUInt8 = 1,
  FieldInt8 = 3,
  FieldInt32 = 6,
  FieldText = 8,
};

// A set of 8-bit values (scan codes or characters).
struct ByteSet {
  std::uint64_t Bits[4] = {0, 0, 0, 0};
  ByteSet() = default;
  ByteSet(std::initializer_list<std::uint8_t> values) {
    for (auto v : values) Bits[v >> 6] |= std::uint64_t{1} << (v & 63);
  }
  bool Has(std::uint8_t v) const { return (Bits[v >> 6] >> (v & 63)) & 1; }
};

// The caller's variable, edited in place; its type is the field type.
using FieldValue = std::variant<std::uint8_t*, std::int8_t*, std::int32_t*, std::string*>;

struct EditFieldOptions {
  int Col = 1;
  int Row = 1;
  int Width = 0;  // cells; the field never reaches the last column
  bool ForceUpper = false;
  // Keys that end the edit besides Enter, Ctrl+Enter and Esc: extended keys by
  // scan code, the others by character.
  ByteSet ExitScans{};
  ByteSet ExitChars{};
  std::uint8_t Attr = 0x07;
};

// Edits `value` in its field; gives the key that ended the edit.
KeyCode EditField(FieldValue value, const EditFieldOptions& options);

}  // namespace festra
