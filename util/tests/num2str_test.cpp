#include "util/num2str.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace festra {
namespace {

TEST(Num2Str, IntegersAndTheirZero) {
  const std::uint16_t zero16 = 0, max16 = 65535;
  const std::uint8_t fb = 0xFB, seven = 7, one = 1, zero8 = 0;
  const std::int32_t minus = -123456;
  const std::int16_t s16 = -300;
  EXPECT_EQ(Num2Str(&zero16, DataUInt16), "");
  EXPECT_EQ(Num2Str(&max16, DataUInt16), "65535");
  EXPECT_EQ(Num2Str(&fb, DataInt8), "-5");
  EXPECT_EQ(Num2Str(&fb, DataUInt8), "251");
  EXPECT_EQ(Num2Str(&minus, DataInt32), "-123456");
  EXPECT_EQ(Num2Str(&s16, DataInt16), "-300");
  EXPECT_EQ(Num2Str(&one, DataBoolean), "True");
  EXPECT_EQ(Num2Str(&zero8, DataBoolean), "False");  // not emptied like a zero
  EXPECT_EQ(Num2Str(&zero8, DataUInt8), "");
  EXPECT_EQ(Num2Str(&seven, DataBoolean), "7 Bad Boolean");
}

TEST(Num2Str, RealsKeepTheirZeroAndBadTypesSaySo) {
  const double half = 1.5, zero = 0;
  const std::uint8_t any = 0;
  EXPECT_EQ(Num2Str(&half, DataReal), "1.50");
  EXPECT_EQ(Num2Str(&half, DataMoney), "$1.50");
  EXPECT_EQ(Num2Str(&zero, DataReal), "0.00");
  EXPECT_EQ(Num2Str(&zero, DataMoney), "$0.00");
  EXPECT_EQ(Num2Str(&any, DataChar), "Invalid DataType for");
  EXPECT_EQ(Num2Str(&any, DataString), "Invalid DataType for");
  EXPECT_EQ(Num2Str(&any, 200), "Invalid DataType for");
}

}  // namespace
}  // namespace festra
