#include "util/num2str.h"

#include <cstdio>
#include <cstring>

namespace festra {

namespace {
template <class T>
T ReadAs(const void* value) {
  T v;
  std::memcpy(&v, value, sizeof v);
  return v;
}
}  // namespace

std::string Num2Str(const void* value, std::uint8_t dataType) {
  std::string text;
  switch (dataType) {
    case DataBoolean: {
      const auto b = ReadAs<std::uint8_t>(value);
      text = b == 0 ? "False" : b == 1 ? "True" : std::to_string(b) + " Bad Boolean";
      break;
    }
    case DataUInt8:
      text = std::to_string(ReadAs<std::uint8_t>(value));
      break;
    case DataInt8:
      text = std::to_string(ReadAs<std::int8_t>(value));
      break;
    case DataInt16:
      text = std::to_string(ReadAs<std::int16_t>(value));
      break;
    case DataUInt16:
      text = std::to_string(ReadAs<std::uint16_t>(value));
      break;
    case DataInt32:
      text = std::to_string(ReadAs<std::int32_t>(value));
      break;
    case DataReal:
    case DataMoney: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2f", ReadAs<double>(value));
      if (dataType == DataMoney) text.push_back('$');
      text.append(buf);
      break;
    }
    default:
      text = "Invalid DataType for Num2Str.";
      break;
  }
  if (text.size() > 20) text.resize(20);
  if (!text.empty() && text[0] == '0' && text.find('.') == std::string::npos) return {};
  return text;
}

}  // namespace festra
