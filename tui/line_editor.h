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

// Edits `value` in a field of `width` cells at (col, row) in `attr`; gives the
// key that ended the edit in `key`.
void EditField(FieldValue value, int col, int row, int width, bool forceUpper,
               const ByteSet& exitScans, const ByteSet& exitChars, std::uint8_t attr, KeyCode& key);

}  // namespace festra
