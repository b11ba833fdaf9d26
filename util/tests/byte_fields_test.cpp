#include "util/byte_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace festra {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ByteFields, WordsAreLowByteFirst) {
  Bytes b(5, 0xEE);
  WriteU16LE(b, 1, 0x1234);
  WriteI16LE(b, 3, -2);
  EXPECT_EQ(b, (Bytes{0xEE, 0x34, 0x12, 0xFE, 0xFF}));
  EXPECT_EQ(ReadU16LE(b, 1), 0x1234);
  EXPECT_EQ(ReadU16LE(b, 3), 0xFFFE);
  EXPECT_EQ(ReadI16LE(b, 3), -2);
  EXPECT_EQ(ReadI16LE(Bytes{0x00, 0x80}, 0), -32768);
  // A word that would end past the bytes is neither read nor written.
  EXPECT_EQ(ReadU16LE(b, 4), 0);
  WriteU16LE(b, 4, 0x0101);
  EXPECT_EQ(b[4], 0xFF);
}

TEST(ByteFields, CountedTextLengthIsClampedToItsField) {
  const struct {
    Bytes bytes;
    std::size_t max;
    std::string want;
  } cases[] = {
      {{3, 'a', 'b', 'c', 'd'}, 4, "abc"},
      {{0, 'a', 'b'}, 2, ""},
      {{9, 'a', 'b', 'c', 'd'}, 2, "ab"},  // longer than the field
      {{255, 'a', 'b', 'c'}, 12, "abc"},   // longer than the bytes
      {{}, 3, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadCountedText(c.bytes, 0, c.max), c.want) << c.want;
  }
  EXPECT_EQ(ReadCountedText(Bytes{'x', 2, 'o', 'k', 'y'}, 1, 3), "ok");
}

TEST(ByteFields, CountedTextIsCutAndZeroedBehind) {
  std::array<std::uint8_t, 7> b;
  b.fill(0xAA);
  WriteCountedText(b, 1, 4, "abcdef");
  EXPECT_EQ(b, (std::array<std::uint8_t, 7>{0xAA, 4, 'a', 'b', 'c', 'd', 0xAA}));
  WriteCountedText(b, 1, 4, "x");  // an earlier, longer text leaves nothing behind
  EXPECT_EQ(b, (std::array<std::uint8_t, 7>{0xAA, 1, 'x', 0, 0, 0, 0xAA}));
  WriteCountedText(b, 4, 10, "long text");  // a field past the end stays inside the bytes
  EXPECT_EQ(b, (std::array<std::uint8_t, 7>{0xAA, 1, 'x', 0, 2, 'l', 'o'}));
  std::vector<std::uint8_t> big(300, 0xAA);
  WriteCountedText(big, 0, 299, std::string(299, 'z'));  // one length byte counts 255 at most
  EXPECT_EQ(big[0], 255);
  EXPECT_EQ(big[255], 'z');
}

}  // namespace
}  // namespace festra
