#include "util/num2str.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace festra {
namespace {

TEST(Num2Str, IntegersAndTheirZero) {
  EXPECT_EQ(Num2Str<DataUInt16>(std::uint16_t{0}), "");
  EXPECT_EQ(Num2Str<DataUInt16>(std::uint16_t{65535}), "65535");
  EXPECT_EQ(Num2Str<DataInt8>(std::int8_t{-5}), "-5");
  EXPECT_EQ(Num2Str<DataUInt8>(std::uint8_t{0xFB}), "251");
  EXPECT_EQ(Num2Str<DataInt32>(std::int32_t{-123456}), "-123456");
  EXPECT_EQ(Num2Str<DataInt16>(std::int16_t{-300}), "-300");
  EXPECT_EQ(Num2Str<DataBoolean>(std::uint8_t{1}), "True");
  EXPECT_EQ(Num2Str<DataBoolean>(std::uint8_t{0}), "False");  // not emptied like a zero
  EXPECT_EQ(Num2Str<DataUInt8>(std::uint8_t{0}), "");
  EXPECT_EQ(Num2Str<DataBoolean>(std::uint8_t{7}), "7 Bad Boolean");
}

TEST(Num2Str, RealsKeepTheirZeroAndBadTypesSaySo) {
  EXPECT_EQ(Num2Str<DataReal>(1.5), "1.50");
  EXPECT_EQ(Num2Str<DataMoney>(1.5), "$1.50");
  EXPECT_EQ(Num2Str<DataReal>(0.0), "0.00");
  EXPECT_EQ(Num2Str<DataMoney>(0.0), "$0.00");
  const std::vector<std::uint8_t> any(8, 0);
  EXPECT_EQ(Num2Str(any, DataChar), "Invalid DataType for");
  EXPECT_EQ(Num2Str(any, DataString), "Invalid DataType for");
  EXPECT_EQ(Num2Str(any, 200), "Invalid DataType for");
}

TEST(Num2Str, BytesAreReadAsTheCodeSays) {
  const std::vector<std::uint8_t> bytes = {0xFB, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Num2Str(bytes, DataInt8), "-5");
  EXPECT_EQ(Num2Str(bytes, DataUInt8), "251");
  EXPECT_EQ(Num2Str(bytes, DataInt16), "-5");
  EXPECT_EQ(Num2Str(bytes, DataInt32), "-5");
  // Too few bytes for the type are read as nothing.
  EXPECT_EQ(Num2Str(std::span(bytes).first(1), DataUInt16), "Invalid DataType for");
  EXPECT_EQ(Num2Str(bytes, DataReal), "Invalid DataType for");
}

}  // namespace
}  // namespace festra
