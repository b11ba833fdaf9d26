#include "swap/swap_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace festra {
using namespace std::string_literals;
namespace {

using RecordBytes = std::array<std::uint8_t, TargetFileRecordSize>;

TEST(SwapRecordTest, FieldsSitAtTheirOffsets) {
  TargetFileRecord t;
  t.TargetName = "WELCOME";
  t.TargetPath = "C:\\BBS\\TEXT\\";
  t.FlaggedForHoliday = 1;
  t.OnOffSwitch = 1;
  t.SequenceType = SequenceSequential;
  t.LastCopied = 17;
  t.SwapScreens[0] = "XMAS.ANS";
  t.SwapScreens[99] = "NEWYEAR.RIP";
  t.Reserved[0] = 0xAA;
  t.Reserved[179] = 0x55;
  RecordBytes b{};
  b.fill(0xEE);  // nothing of the old content may survive
  EncodeTargetFile(t, b);

  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 8), "WELCOME");
  EXPECT_EQ(b[8], 0);  // behind the text
  EXPECT_EQ(b[9], 12);
  EXPECT_EQ(std::string(b.begin() + 10, b.begin() + 22), "C:\\BBS\\TEXT\\");
  EXPECT_EQ(b[59], 0);
  EXPECT_EQ(b[60], 1);
  EXPECT_EQ(b[61], 1);
  EXPECT_EQ(b[62], 1);
  EXPECT_EQ(b[63], 17);
  EXPECT_EQ(b[64], 8);
  EXPECT_EQ(std::string(b.begin() + 65, b.begin() + 73), "XMAS.ANS");
  EXPECT_EQ(b[64 + 13], 0);  // slot 2 empty
  EXPECT_EQ(b[64 + 99 * 13], 11);
  EXPECT_EQ(std::string(b.begin() + 64 + 99 * 13 + 1, b.begin() + 1364), "NEWYEAR.RIP\0"s);
  EXPECT_EQ(b[1364], 0xAA);
  EXPECT_EQ(b[1543], 0x55);

  EXPECT_EQ(DecodeTargetFile(b), t);
}

TEST(SwapRecordTest, DatabaseHoldsTargetsInOrder) {
  auto db = std::make_unique<SwapDatabase>();
  db->Target(1).TargetName = "ONE";
  db->Target(20).TargetName = "TWENTY";
  db->Target(20).LastCopied = 3;
  std::vector<std::uint8_t> bytes(SwapDatabaseSize, 0xEE);
  EncodeSwapDatabase(*db, std::span<std::uint8_t, SwapDatabaseSize>(bytes.data(), bytes.size()));
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[19 * 1544], 6);
  EXPECT_EQ(bytes[19 * 1544 + 63], 3);
  EXPECT_EQ(bytes[1544], 0);  // target 2 empty
  auto back = std::make_unique<SwapDatabase>(DecodeSwapDatabase(
      std::span<const std::uint8_t, SwapDatabaseSize>(bytes.data(), bytes.size())));
  EXPECT_EQ(*back, *db);
}

TEST(SwapRecordTest, OversizedLengthBytesStayInsideTheirField) {
  RecordBytes b{};
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>('A' + i % 26);
  b[0] = 200;  // name: 8 characters at most
  b[9] = 255;  // path: 50
  b[64] = 13;  // slot 1: 12
  b[77] = 0;   // slot 2 empty
  const TargetFileRecord t = DecodeTargetFile(b);
  EXPECT_EQ(t.TargetName, std::string(b.begin() + 1, b.begin() + 9));
  EXPECT_EQ(t.TargetPath, std::string(b.begin() + 10, b.begin() + 60));
  EXPECT_EQ(t.SwapScreens[0], std::string(b.begin() + 65, b.begin() + 77));
  EXPECT_EQ(t.SwapScreens[1], "");

  RecordBytes again{};
  EncodeTargetFile(t, again);
  EXPECT_EQ(again[0], 8);
  EXPECT_EQ(again[9], 50);
  EXPECT_EQ(again[64], 12);
}

TEST(SwapRecordTest, SwitchTexts) {
  const struct {
    std::uint8_t value;
    const char* offOn;
    const char* sequence;
  } cases[] = {{0, "Off", "Random"}, {1, "On", "Sequential"}, {2, "2", "2"}, {255, "255", "255"}};
  for (const auto& c : cases) {
    EXPECT_EQ(OffOnText(c.value), c.offOn) << int(c.value);
    EXPECT_EQ(SequenceTypeText(c.value), c.sequence) << int(c.value);
  }
}

}  // namespace
}  // namespace festra
