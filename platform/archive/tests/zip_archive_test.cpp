// ZIP archives written by the test, read through libarchive loaded at run time.
#include "platform/archive/zip_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/zip_writer.h"

namespace festra {
namespace {

using testing::ZipBytes;

std::vector<std::string> Names(const ArchiveScan& scan) {
  std::vector<std::string> names;
  for (const ArchiveMember& m : scan.Members) names.push_back(m.Name);
  return names;
}

std::string Text(const std::vector<std::uint8_t>& data) {
  return {data.begin(), data.end()};
}

TEST(ZipArchive, ListsEveryMemberAndReadsTheDataAskedFor) {
  const auto zip = ZipBytes(
      {{"HD1001.SCR", "\x1B[2JNew Year"}, {"hd1002.bbs", "Valentine"}, {"HD3074.RIP", "!|1K"}});
  const ArchiveScan names = ScanZipArchive(zip);
  EXPECT_EQ(names.Error, "");
  EXPECT_EQ(Names(names), (std::vector<std::string>{"HD1001.SCR", "hd1002.bbs", "HD3074.RIP"}));
  EXPECT_FALSE(names.Members[0].DataRead);

  const ArchiveScan read = ScanZipArchive(
      zip, {.ReadData = [](std::string_view n) { return SameDosName(n, "HD1002.BBS"); },
            .KeepBytes = 5});
  ASSERT_EQ(read.Members.size(), 3u);
  EXPECT_TRUE(read.Members[1].DataRead);
  EXPECT_EQ(read.Members[1].Unreadable, "");
  EXPECT_EQ(Text(read.Members[1].Data), "Valen") << "kept up to KeepBytes";
  EXPECT_FALSE(read.Members[0].DataRead);
}

TEST(ZipArchive, AMemberOfAnOldMethodIsListedAndNamedUnreadable) {
  const auto zip = ZipBytes({{"OLD.SCR", "imploded bytes", 6}, {"NEW.SCR", "stored"}});
  const ArchiveScan scan =
      ScanZipArchive(zip, {.ReadData = [](std::string_view) { return true; }, .KeepBytes = 100});
  EXPECT_EQ(scan.Error, "");
  ASSERT_EQ(Names(scan), (std::vector<std::string>{"OLD.SCR", "NEW.SCR"}));
  EXPECT_NE(scan.Members[0].Unreadable.find("implode"), std::string::npos)
      << scan.Members[0].Unreadable;
  EXPECT_TRUE(scan.Members[0].Data.empty());
  EXPECT_EQ(Text(scan.Members[1].Data), "stored");
}

TEST(ZipArchive, DamagedTruncatedAndForeignArchivesGiveAnError) {
  const auto zip = ZipBytes({{"A.SCR", std::string(300, 'a')}, {"B.SCR", std::string(300, 'b')}});
  auto badCrc = zip;
  badCrc[30 + 5 + 10] ^= 0xFF;  // a byte of A.SCR's data
  const ArchiveScan crc =
      ScanZipArchive(badCrc, {.ReadData = [](std::string_view) { return true; }});
  EXPECT_NE(crc.Members.at(0).Unreadable, "") << "its CRC does not match";

  const std::vector<std::vector<std::uint8_t>> broken = {
      {zip.begin(), zip.begin() + 400},  // cut inside the second member's data
      {zip.begin(), zip.begin() + 20},   // cut inside the first header
      {zip.begin(), zip.end() - 22},     // every member whole, the end record gone
      {zip.begin(), zip.end() - 30},     // cut inside the central directory
      {zip.begin(), zip.end() - 1},      // cut inside the end record
      {},
      std::vector<std::uint8_t>(500, 'x'),
  };
  for (const auto& bytes : broken) {
    const ArchiveScan scan =
        ScanZipArchive(bytes, {.ReadData = [](std::string_view) { return true; }});
    EXPECT_NE(scan.Error, "") << bytes.size() << " bytes";
    EXPECT_FALSE(scan.NoLibrary);
  }
}

TEST(ZipArchive, AMissingLibraryIsAMessageNotACrash) {
  UseArchiveLibraryForTests("libarchive-festra-absent.so.13");
  const ArchiveScan scan = ScanZipArchive(ZipBytes({{"A.SCR", "a"}}));
  UseArchiveLibraryForTests("");
  EXPECT_TRUE(scan.NoLibrary);
  EXPECT_TRUE(scan.Members.empty());
  EXPECT_EQ(scan.Error.rfind("cannot read ZIP archives without libarchive-festra-absent.so.13 "
                             "(Debian package libarchive13): ",
                             0),
            0u)
      << scan.Error;
  EXPECT_EQ(ScanZipArchive(ZipBytes({{"A.SCR", "a"}})).Error, "") << "loaded again";
}

}  // namespace
}  // namespace festra
