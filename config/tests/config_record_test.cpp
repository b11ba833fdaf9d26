#include "config/config_record.h"

#include <gtest/gtest.h>

#include <string>

namespace festra {
namespace {

std::string TextAt(const ConfigBytes& b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at + 1), b[at]);
}

ConfigRecord FullRecord() {
  ConfigRecord r;
  r.SysopName = "Ann Sysop";
  r.BbsName = "The Board";
  r.Reserved62.fill(0x62);
  r.SourcePath = "D:\\SCREENS\\";
  r.Reserved121.fill(0x79);
  r.ArchiveFile = "HOLISCRN.ZIP";
  r.AnsiFileType = "ANS";
  r.AsciiFileType = "ASC";
  r.GraphicFileType = "RIP";
  r.GraphicSupport = 0x0201;
  r.BbsPackage = 4;
  r.Reserved200.fill(0xC8);
  return r;
}

TEST(ConfigRecord, FieldsSitAtTheirOffsets) {
  const ConfigBytes b = EncodeConfigRecord(FullRecord());
  EXPECT_EQ(TextAt(b, 0), "Ann Sysop");
  EXPECT_EQ(TextAt(b, 31), "The Board");
  EXPECT_EQ(TextAt(b, 70), "D:\\SCREENS\\");
  EXPECT_EQ(TextAt(b, 172), "HOLISCRN.ZIP");
  // ANSI before ASCII in the file.
  EXPECT_EQ(TextAt(b, 185), "ANS");
  EXPECT_EQ(TextAt(b, 189), "ASC");
  EXPECT_EQ(TextAt(b, 193), "RIP");
  EXPECT_EQ(b[197], 0x01);
  EXPECT_EQ(b[198], 0x02);
  EXPECT_EQ(b[199], 4);
  for (std::size_t i = 62; i < 70; ++i) EXPECT_EQ(b[i], 0x62) << i;
  for (std::size_t i = 121; i < 172; ++i) EXPECT_EQ(b[i], 0x79) << i;
  for (std::size_t i = 200; i < 300; ++i) EXPECT_EQ(b[i], 0xC8) << i;
  // Room behind a text is zero.
  for (std::size_t i = 1 + 9; i < 31; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(DecodeConfigRecord(b), FullRecord());
}

TEST(ConfigRecord, OverlongTextsStayInTheirFields) {
  struct Case {
    std::size_t At;
    std::size_t Max;
    std::string ConfigRecord::*Field;
  };
  const Case cases[] = {
      {0, 30, &ConfigRecord::SysopName},        {31, 30, &ConfigRecord::BbsName},
      {70, 50, &ConfigRecord::SourcePath},      {172, 12, &ConfigRecord::ArchiveFile},
      {185, 3, &ConfigRecord::AnsiFileType},    {189, 3, &ConfigRecord::AsciiFileType},
      {193, 3, &ConfigRecord::GraphicFileType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.At);
    // A foreign file's length byte larger than the field is read as the maximum.
    ConfigBytes b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>('A' + i % 26);
    b[c.At] = 255;
    const ConfigRecord r = DecodeConfigRecord(b);
    EXPECT_EQ(r.*c.Field, std::string(reinterpret_cast<const char*>(b.data() + c.At + 1), c.Max));
    // A text too long for its field is cut and spills into nothing.
    ConfigRecord longer;
    longer.*c.Field = std::string(80, 'x');
    const ConfigBytes out = EncodeConfigRecord(longer);
    EXPECT_EQ(out[c.At], c.Max);
    EXPECT_EQ(out[c.At + c.Max + 1 < 300 ? c.At + c.Max + 1 : 299], 0);
    EXPECT_EQ(DecodeConfigRecord(out).*c.Field, std::string(c.Max, 'x'));
  }
}

TEST(ConfigRecord, AnsiNormalCarriesTheEscapeByte) {
  EXPECT_EQ(BbsPackageTable[4], std::string_view("ANSI Normal    \x1B[2J", 19));
  EXPECT_EQ(BbsPackageTable[2].substr(15), "@CLS@");
}

}  // namespace
}  // namespace festra
