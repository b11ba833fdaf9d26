// Number-to-text conversion by data type code; the codes are shared with the
// line editor's field types.
#pragma once

#include <cstdint>
#include <string>

namespace festra {

enum DataType : std::uint8_t {
  DataBoolean = 0,
  DataUInt8 = 1,
  DataChar = 2,
  DataInt8 = 3,
  DataInt16 = 4,
  DataUInt16 = 5,
  DataInt32 = 6,
  DataReal = 7,
  DataString = 8,
  DataMoney = 9,
};

// Reads the bytes at `value` as the type `dataType` names (reals as double) and
// gives its text; integer zero gives the empty text.
std::string Num2Str(const void* value, std::uint8_t dataType);

}  // namespace festra
