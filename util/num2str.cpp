#include "util/num2str.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace festra {

namespace {

constexpr std::size_t TextSize = 20;  // the text buffer
constexpr std::string_view InvalidType = "Invalid DataType for Num2Str.";

// The size of the value a code reads; 0 for a code that reads none.
std::size_t ValueSize(std::uint8_t dataType) {
  switch (dataType) {
    case DataBoolean:
    case DataUInt8:
    case DataInt8:
      return 1;
    case DataInt16:
    case DataUInt16:
      return 2;
    case DataInt32:
      return 4;
    case DataReal:
    case DataMoney:
      return sizeof(double);
    default:
      return 0;
  }
}

// The value at the start of `bytes`, which hold at least its size.
template <class T>
T ReadAs(std::span<const std::uint8_t> bytes) {
  T v;
  std::memcpy(&v, bytes.data(), sizeof v);
  return v;
}

}  // namespace

std::string Num2Str(std::span<const std::uint8_t> bytes, std::uint8_t dataType) {
  const std::size_t size = ValueSize(dataType);
  if (size == 0 || bytes.size() < size) return std::string(InvalidType.substr(0, TextSize));
  std::string text;
  switch (dataType) {
    case DataBoolean: {
      const auto b = ReadAs<std::uint8_t>(bytes);
      text = b == 0 ? "False" : b == 1 ? "True" : std::to_string(b) + " Bad Boolean";
      break;
    }
    case DataUInt8:
      text = std::to_string(ReadAs<std::uint8_t>(bytes));
      break;
    case DataInt8:
      text = std::to_string(ReadAs<std::int8_t>(bytes));
      break;
    case DataInt16:
      text = std::to_string(ReadAs<std::int16_t>(bytes));
      break;
    case DataUInt16:
      text = std::to_string(ReadAs<std::uint16_t>(bytes));
      break;
    case DataInt32:
      text = std::to_string(ReadAs<std::int32_t>(bytes));
      break;
    case DataReal:
    case DataMoney: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2f", ReadAs<double>(bytes));
      if (dataType == DataMoney) text.push_back('$');
      text.append(buf);
      break;
    }
    default:
      break;
  }
  if (text.size() > TextSize) text.resize(TextSize);
  if (!text.empty() && text[0] == '0' && text.find('.') == std::string::npos) return {};
  return text;
}

}  // namespace festra
