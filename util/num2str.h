// Number-to-text conversion by data type code; the codes are shared with the
// line editor's field types.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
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

// The value type that each numeric code reads (a Boolean is its byte, so that
// a byte other than 0 and 1 can be told).
template <DataType Type>
struct DataTypeValue;
template <>
struct DataTypeValue<DataBoolean> {
  using Type = std::uint8_t;
};
template <>
struct DataTypeValue<DataUInt8> {
  using Type = std::uint8_t;
};
template <>
struct DataTypeValue<DataInt8> {
  using Type = std::int8_t;
};
template <>
struct DataTypeValue<DataInt16> {
  using Type = std::int16_t;
};
template <>
struct DataTypeValue<DataUInt16> {
  using Type = std::uint16_t;
};
template <>
struct DataTypeValue<DataInt32> {
  using Type = std::int32_t;
};
template <>
struct DataTypeValue<DataReal> {
  using Type = double;
};
template <>
struct DataTypeValue<DataMoney> {
  using Type = double;
};

// Reads `bytes` as the type `dataType` names (reals as double) and gives its
// text; integer zero gives the empty text. A code without a number type (2, 8,
// 10 to 255), or fewer bytes than its type has, gives "Invalid DataType for".
std::string Num2Str(std::span<const std::uint8_t> bytes, std::uint8_t dataType);

// The same for a value of the code's own type: Num2Str<DataUInt16>(code). A
// value of any other type does not compile, so code and value always agree.
template <DataType Type, class T>
requires std::same_as<T, typename DataTypeValue<Type>::Type> std::string Num2Str(T value) {
  std::array<std::uint8_t, sizeof value> bytes;
  std::memcpy(bytes.data(), &value, sizeof value);
  return Num2Str(std::span<const std::uint8_t>(bytes), Type);
}

}  // namespace festra
