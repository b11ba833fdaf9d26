// ZIP archives written by the test, read through libarchive loaded at run time.
#include "platform/archive/zip_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/archive/unzip_member.h"
#include "platform/archive/zip_directory.h"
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

// An archive of the test data, decoded from its base64 text.
std::vector<std::uint8_t> TestArchive(const std::string& name) {
  return testing::Base64FileBytes(std::string(FESTRA_ARCHIVE_TEST_DATA) + "/" + name + ".b64");
}

ArchiveScan ReadAll(const std::vector<std::uint8_t>& zip, std::size_t keep = 100000) {
  return ScanZipArchive(zip,
                        {.ReadData = [](std::string_view) { return true; }, .KeepBytes = keep});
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

TEST(ZipArchive, ShrinkAndImplodeAreReadThroughUnzipReduceIsNamed) {
  for (const char* name : {"HWSHRINK.ZIP", "HWIMPODE.ZIP"}) {
    SCOPED_TRACE(name);
    const ArchiveScan scan = ReadAll(TestArchive(name), 100000);
    ASSERT_EQ(scan.Error, "");
    ASSERT_EQ(Names(scan),
              (std::vector<std::string>{"TESTDAT1.TXT", "TESTDAT2.TXT", "TESTDAT3.TXT"}));
    const std::size_t sizes[] = {2009, 469, 81410};
    const std::uint32_t crcs[] = {0xc71a6911, 0xc8ddc359, 0xc065e9c4};
    for (std::size_t i = 0; i < 3; ++i) {
      const ArchiveMember& m = scan.Members[i];
      EXPECT_EQ(m.Unreadable, "") << m.Name;
      ASSERT_EQ(m.Data.size(), sizes[i]) << m.Name;
      EXPECT_EQ(ZipCrc32(m.Data), crcs[i]) << m.Name;
    }
    EXPECT_EQ(Text(scan.Members[1].Data).substr(0, 15), "Lacus vulputate");
    EXPECT_EQ(ReadAll(TestArchive(name), 10).Members[2].Data.size(), 10u) << "kept up to KeepBytes";

    UseUnzipForTests("festra-unzip-absent");
    const ArchiveScan without = ReadAll(TestArchive(name));
    UseUnzipForTests("");
    EXPECT_EQ(without.Members[0].Unreadable, "needs festra-unzip-absent (Debian package unzip)");
    EXPECT_FALSE(without.Members[0].Broken) << "unzip missing: only this machine cannot read it";
  }

  // Headers that name a method over data that is not in it: reduce, which
  // nothing here reads; deflate64, which libarchive does not; and implode
  // that unzip finds damaged.
  const ArchiveScan scan = ReadAll(ZipBytes({{"RED.SCR", "reduced", 5},
                                             {"D64.SCR", "deflate64", 9},
                                             {"IMP.SCR", "bad", 6},
                                             {"NEW.SCR", "stored"}}));
  EXPECT_EQ(scan.Error, "");
  ASSERT_EQ(scan.Members.size(), 4u);
  EXPECT_EQ(scan.Members[0].Unreadable,
            "stored with reduce, which no unpacker on this machine reads");
  EXPECT_FALSE(scan.Members[0].Broken);
  EXPECT_EQ(scan.Members[0].Method, 5);
  EXPECT_NE(scan.Members[1].Unreadable.find("Unsupported ZIP compression method"),
            std::string::npos)
      << scan.Members[1].Unreadable;
  EXPECT_FALSE(scan.Members[1].Broken);
  EXPECT_EQ(scan.Members[2].Unreadable.rfind("unzip cannot unpack it", 0), 0u)
      << scan.Members[2].Unreadable;
  EXPECT_TRUE(scan.Members[2].Broken);
  EXPECT_TRUE(scan.Members[2].Data.empty());
  EXPECT_EQ(Text(scan.Members[3].Data), "stored");

  // A DOS name in code page 437 is found by its bytes as stored.
  const ArchiveScan dos = ReadAll(ZipBytes({{"F\x82TE.SCR", "f\x88te"}}));
  ASSERT_EQ(Names(dos), std::vector<std::string>{"F\x82TE.SCR"});
  EXPECT_EQ(dos.Members[0].Unreadable, "");
  EXPECT_EQ(Text(dos.Members[0].Data), "f\x88te");
}

TEST(ZipArchive, UnzipGivesTheMemberItselfWhateverItsName) {
  // The shrunk test archive with names of the same lengths put in its
  // headers: a DOS name with a code page 437 letter, and a name stored twice.
  std::vector<std::uint8_t> zip = TestArchive("HWSHRINK.ZIP");
  auto rename = [&zip](const std::string& from, const std::string& to) {
    const std::string text(zip.begin(), zip.end());
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
      std::copy(to.begin(), to.end(), zip.begin() + static_cast<std::ptrdiff_t>(at));
    }
  };
  rename("TESTDAT1.TXT", "F\x88TEDAT1.TXT");
  rename("TESTDAT2.TXT", "TESTDAT3.TXT");
  const ArchiveScan scan = ReadAll(zip);
  ASSERT_EQ(scan.Error, "");
  ASSERT_EQ(Names(scan),
            (std::vector<std::string>{"F\x88TEDAT1.TXT", "TESTDAT3.TXT", "TESTDAT3.TXT"}));
  const std::uint32_t crcs[] = {0xc71a6911, 0xc8ddc359, 0xc065e9c4};
  for (std::size_t i = 0; i < 3; ++i) {
    const ArchiveMember& m = scan.Members[i];
    EXPECT_EQ(m.Unreadable, "") << i;
    EXPECT_FALSE(m.Broken) << i;
    EXPECT_EQ(ZipCrc32(m.Data), crcs[i]) << i << ": each member its own data";
  }
}

TEST(ZipArchive, UnzipTakesTheMembersNameLiterally) {
  // unzip reads names as wildcards; each of these must give its own member.
  const std::vector<testing::ZipEntry> entries = {
      {"A*B.SCR", "star"}, {"AXB.SCR", "x"}, {"A?B.SCR", "question"},  {"[X].SCR", "brackets"},
      {"X.SCR", "plain"},  {"-d", "dash"},   {"A\\B.SCR", "backslash"}};
  const auto zip = ZipBytes(entries);
  for (const auto& e : entries) {
    const UnzippedMember got = UnzipMember(zip, e.Name, 100);
    EXPECT_EQ(got.Problem, "") << e.Name;
    EXPECT_EQ(Text(got.Data), e.Data) << e.Name;
  }
  EXPECT_NE(UnzipMember(zip, "A*", 100).Problem, "") << "no member is named A*";
}

TEST(ZipArchive, DamagedTruncatedAndForeignArchivesGiveAnError) {
  const auto zip = ZipBytes({{"A.SCR", std::string(300, 'a')}, {"B.SCR", std::string(300, 'b')}});
  const std::size_t directory = 2 * (30 + 5 + 300), end = zip.size() - 22;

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
    const ArchiveScan scan = ReadAll(bytes);
    EXPECT_NE(scan.Error, "") << bytes.size() << " bytes";
    EXPECT_TRUE(scan.Damaged);
    EXPECT_TRUE(scan.Members.empty()) << "none of it is shown";
    EXPECT_FALSE(scan.NoLibrary);
  }
  EXPECT_TRUE(ReadAll(std::vector<std::uint8_t>(500, 'x')).NotZip);

  // Archives whose parts disagree, each with what is said of it.
  auto changed = [&](std::size_t at, std::uint8_t value) {
    auto bytes = zip;
    bytes[at] = value;
    return bytes;
  };
  std::vector<std::uint8_t> asText;  // sent through an ASCII-mode transfer
  for (const std::uint8_t b : ZipBytes({{"A.SCR", "one\ntwo\n"}, {"B.SCR", "three\n"}})) {
    if (b == '\n') asText.push_back('\r');
    asText.push_back(b);
  }
  auto moved = zip;  // a byte more in front: every offset points one short
  moved.insert(moved.begin(), 'x');
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"central directory offset", changed(end + 16, static_cast<std::uint8_t>(directory - 4)),
       "its end record does not point to its central directory"},
      {"ASCII-mode transfer", asText, "its end record does not point to its central directory"},
      {"a byte in front", moved, "its end record does not point to its central directory"},
      {"member count", changed(end + 10, 3), "it is one disk of an archive that spans several"},
      {"both counts",
       [&] {
         auto b = changed(end + 10, 3);
         b[end + 8] = 3;
         return b;
       }(),
       "its central directory holds fewer members than its end record says"},
      {"local name", changed(30 + 335, 'C'), "B.SCR: its local header gives another name"},
      {"central name", changed(directory + 46 + 51, 'C'),
       "C.SCR: its local header gives another name"},
      {"local size", changed(335 + 18, 1), "B.SCR: its local header gives other sizes"},
      {"local method", changed(8, 8), "A.SCR: its local header gives another method"},
      {"local offset", changed(directory + 46 + 5 + 42, 1),
       "B.SCR: its local header is not where the central directory says"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ArchiveScan scan = ReadAll(c.bytes);
    EXPECT_TRUE(scan.Damaged);
    EXPECT_EQ(scan.Error.substr(0, c.error.size()), c.error) << scan.Error;
  }

  // Sizes in the local header's ZIP64 extra field, as Python's zipfile
  // writes them when told to: the parts agree, and the member needs ZIP64.
  auto zip64 = zip;
  const std::uint8_t extra[] = {1, 0, 16, 0, 44, 1, 0, 0, 0, 0, 0, 0, 44, 1, 0, 0, 0, 0, 0, 0};
  zip64.insert(zip64.begin() + 30 + 5, std::begin(extra), std::end(extra));
  zip64[28] = sizeof extra;
  std::fill(zip64.begin() + 18, zip64.begin() + 26, 0xFF);
  // The second member's offset, and the central directory's in the end record.
  zip64[directory + sizeof extra + 46 + 5 + 42] += sizeof extra;
  zip64[zip64.size() - 6] += sizeof extra;
  const ArchiveScan local64 = ReadAll(zip64);
  EXPECT_EQ(local64.Error, "");
  ASSERT_EQ(local64.Members.size(), 2u);
  EXPECT_TRUE(local64.Members[0].Zip64);
  EXPECT_EQ(Text(local64.Members[0].Data), std::string(300, 'a'));
  EXPECT_FALSE(local64.Members[1].Zip64);
  zip64[30 + 5 + 4] = 45;  // a size of 301 there
  EXPECT_EQ(ReadAll(zip64).Error, "A.SCR: its local header gives other sizes");

  // A member nobody can unpack: listed, and Broken with the reason.
  const ArchiveScan crc = ReadAll(changed(30 + 5 + 10, 'x'));
  EXPECT_EQ(crc.Error, "");
  EXPECT_NE(crc.Members.at(0).Unreadable, "") << "its CRC does not match";
  EXPECT_TRUE(crc.Members.at(0).Broken);
  EXPECT_FALSE(crc.Members.at(1).Broken);
  auto encrypted = changed(6, 1);
  encrypted[directory + 8] = 1;
  const ArchiveScan secret = ReadAll(encrypted);
  EXPECT_EQ(secret.Error, "");
  EXPECT_EQ(secret.Members.at(0).Unreadable, "it is encrypted");
  EXPECT_TRUE(secret.Members.at(0).Broken);
  EXPECT_TRUE(secret.Members.at(0).Encrypted);
}

TEST(ZipArchive, MethodsOfTheDosUnpacker) {
  for (const std::uint16_t m : {0, 1, 2, 3, 4, 5, 6, 8}) EXPECT_TRUE(DosUnpackerReads(m)) << m;
  for (const std::uint16_t m : {7, 9, 12, 14, 98, 99}) EXPECT_FALSE(DosUnpackerReads(m)) << m;
  EXPECT_EQ(ZipMethodName(9), "deflate64");
  EXPECT_EQ(ZipMethodName(4), "reduce");
  EXPECT_EQ(ZipMethodName(77), "method 77");
}

TEST(ZipArchive, AMissingLibraryIsAMessageNotACrash) {
  UseArchiveLibraryForTests("libarchive-festra-absent.so.13");
  const ArchiveScan names = ScanZipArchive(ZipBytes({{"A.SCR", "a"}}));
  EXPECT_EQ(Names(names), std::vector<std::string>{"A.SCR"}) << "the listing needs no library";
  const ArchiveScan scan = ReadAll(ZipBytes({{"A.SCR", "a"}}));
  UseArchiveLibraryForTests("");
  EXPECT_TRUE(scan.NoLibrary);
  EXPECT_EQ(scan.Error.rfind("cannot read ZIP archives without libarchive-festra-absent.so.13 "
                             "(Debian package libarchive13): ",
                             0),
            0u)
      << scan.Error;
  EXPECT_EQ(ReadAll(ZipBytes({{"A.SCR", "a"}})).Error, "") << "loaded again";
}

}  // namespace
}  // namespace festra
