#include "holidays/holiday_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "platform/os/program_stop.h"
#include "tests/support/holiday_fixtures.h"
#include "util/memory.h"

namespace festra {
namespace {

using testing::DatBytes;
using testing::FourHolidays;
using testing::Holiday;
using testing::HolidayFileTest;
using testing::Reserved;

TEST(HolidayRecordBytes, FieldsSitAtTheirOffsets) {
  HolidayRecord r = Holiday("Xmas", HolidayVariable, 0x0102, 0x0304, 0x0506, -2, "HD.BBS", 1, 1);
  r.Reserved = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const HolidayRecordBytes b = EncodeHoliday(r);
  const HolidayRecordBytes expected = {
      4,    'X', 'm', 'a', 's', 0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0,
      0,    0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // name, 31 bytes
      6,    'H', 'D', '.', 'B', 'B', 'S', 0, 0, 0, 0, 0, 0,        // screen file, 13
      1,    1,   2,                                                // lock, switch, type
      2,    1,   4,   3,   6,   5,                                 // month, day, week
      0xFE,                                                        // shift
      1,    2,   3,   4,   5,   6,   7,   8, 9, 10};               // reserved
  EXPECT_EQ(b, expected);
  EXPECT_EQ(DecodeHoliday(b), r);
}

TEST(HolidayRecordBytes, OverlongLengthBytesAreClampedAndTextsCut) {
  HolidayRecordBytes b{};
  b.fill('A');
  b[0] = 200;   // name length past its 30 characters
  b[31] = 255;  // screen file name length past its 12
  const HolidayRecord r = DecodeHoliday(b);
  EXPECT_EQ(r.Name, std::string(30, 'A'));
  EXPECT_EQ(r.ScreenFileName, std::string(12, 'A'));

  const HolidayRecord longer =
      Holiday(std::string(40, 'n'), HolidayConstant, 1, 1, 0, 0, "ABCDEFGHIJKLMNOP");
  const HolidayRecordBytes out = EncodeHoliday(longer);
  EXPECT_EQ(out[0], 30);
  EXPECT_EQ(out[31], 12);
  EXPECT_EQ(out[44], 0);  // the lock byte is not overwritten by the long name
}

using HolidayFile = HolidayFileTest;

TEST_F(HolidayFile, LoadRefusesMissingShortAndOversizedFiles) {
  using enum HolidayLoadFailure::Reason;
  struct Case {
    int bytes;  // -1: no file; -2: a directory
    HolidayLoadFailure::Reason what;
    IoError code;
  } cases[] = {
      {-1, Missing, DosFileNotFound},        {0, NoHolidays, DosDiskReadError},
      {1, NoHolidays, DosDiskReadError},     {63, NoHolidays, DosDiskReadError},
      {65536, TooLarge, DosNotEnoughMemory}, {-2, Io, DosAccessDenied},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all("FESTRA.DAT");
    if (c.bytes >= 0) WriteDat(std::vector<std::uint8_t>(static_cast<std::size_t>(c.bytes), 1));
    if (c.bytes == -2) std::filesystem::create_directory("FESTRA.DAT");
    HolidayArray array;
    const auto failure = ReadHolidays(array);
    ASSERT_TRUE(failure.has_value()) << c.bytes;
    EXPECT_EQ(failure->What, c.what) << c.bytes;
    EXPECT_EQ(failure->Code, c.code) << c.bytes;
    EXPECT_EQ(array.Count(), 0);
  }
  std::filesystem::remove_all("FESTRA.DAT");
  WriteDat(DatBytes(FourHolidays()));
  FailAllocationAfter(0);
  HolidayArray array;
  const auto failure = ReadHolidays(array);
  ClearAllocationFailure();
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->What, NoMemory);
}

TEST_F(HolidayFile, RemoveTakesOutExactlyOneRecord) {
  const auto records = FourHolidays();
  const std::vector<std::uint8_t> tail = {4, 3, 2, 1, 0};
  for (int n : {1, 2, 4}) {
    WriteDat(DatBytes(records, tail));
    HolidayArray array;
    array.Bytes = ReadDat();
    RemoveHoliday(array, n);
    std::vector<HolidayRecord> rest = records;
    rest.erase(rest.begin() + (n - 1));
    // Every other record in order with its reserved bytes; the trailing part stays last.
    EXPECT_EQ(ReadDat(), DatBytes(rest, tail)) << n;
    EXPECT_EQ(array.Bytes, ReadDat());
  }
  // Numbers outside the array change nothing.
  HolidayArray array;
  array.Bytes = ReadDat();
  const auto before = array.Bytes;
  RemoveHoliday(array, 0);
  RemoveHoliday(array, 4);
  EXPECT_EQ(ReadDat(), before);
  EXPECT_EQ(array.Bytes, before);
}

TEST_F(HolidayFile, LoadKeepsEveryByteIncludingATrailingPart) {
  const auto bytes = DatBytes(FourHolidays(), {9, 8, 7});
  WriteDat(bytes);
  HolidayArray array;
  ASSERT_FALSE(ReadHolidays(array));
  EXPECT_EQ(array.Count(), 4);
  EXPECT_EQ(array.Size(), 4 * 64 + 3);
  EXPECT_EQ(array.Bytes, bytes);
  EXPECT_EQ(array.Record(4).Name, "Christmas");
  EXPECT_EQ(array.Record(5), HolidayRecord{});  // no such record: nothing read past the array
}

TEST_F(HolidayFile, SaveWritesTheArrayAndKeepsWhatLiesBehindIt) {
  // The file on disk has grown behind the array's back: the save does not shorten it.
  const auto records = FourHolidays();
  const auto onDisk = DatBytes(records, {1, 2, 3});
  WriteDat(onDisk);
  ::chmod("FESTRA.DAT", 0640);
  HolidayArray array;
  array.Bytes = DatBytes({records[0], records[1]});
  HolidayRecord changed = array.Record(2);
  changed.Name = "Mom's Day";
  changed.OnOffSwitch = 0;
  array.SetRecord(2, changed);
  SaveHolidays(array);

  auto expected = onDisk;
  std::copy(array.Bytes.begin(), array.Bytes.end(), expected.begin());
  EXPECT_EQ(ReadDat(), expected);
  EXPECT_EQ(std::filesystem::status("FESTRA.DAT").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0640));
  // The reserved bytes of the changed record are its old ones.
  EXPECT_EQ(std::vector<std::uint8_t>(expected.begin() + 64 + 54, expected.begin() + 128),
            Reserved(0xB0));

  std::filesystem::remove("FESTRA.DAT");
  SaveHolidays(array);
  EXPECT_EQ(ReadDat(), array.Bytes);
}

TEST_F(HolidayFile, AppendCreatesTheFileAndAddsAfterTheLastWholeRecord) {
  const HolidayRecord added = Holiday("Arbor Day", HolidayVariable, 4, 5, 5);
  EXPECT_TRUE(AppendHoliday(added));
  EXPECT_EQ(ReadDat(), DatBytes({added}));

  // A trailing part of a record moves behind the new record instead of being overwritten.
  const auto records = FourHolidays();
  WriteDat(DatBytes(records, {7, 7, 7}));
  EXPECT_TRUE(AppendHoliday(added));
  EXPECT_EQ(ReadDat(),
            DatBytes({records[0], records[1], records[2], records[3], added}, {7, 7, 7}));
}

TEST_F(HolidayFile, AppendRefusesAFullDatabase) {
  const auto full =
      DatBytes(std::vector<HolidayRecord>(1023, Holiday("Day", HolidayConstant, 1, 1)), {5});
  WriteDat(full);
  EXPECT_FALSE(AppendHoliday(Holiday("One more", HolidayConstant, 2, 2)));
  EXPECT_EQ(ReadDat(), full);
}

// Another festra or another tool changed FESTRA.DAT after the options menu
// loaded it: the save, the add and the removal each write nothing over it and
// tell the array, whose holder then says so and loads the file again.
TEST_F(HolidayFile, RewritesOfAFileChangedSinceTheLoadWriteNothing) {
  const auto records = FourHolidays();
  const auto theirs = DatBytes(records);
  const std::vector<std::pair<const char*, std::function<void(HolidayArray&)>>> cases = {
      {"save", [](HolidayArray& a) { SaveHolidays(a); }},
      {"add",
       [](HolidayArray& a) {
         EXPECT_TRUE(AppendHoliday(Holiday("Arbor Day", HolidayConstant, 4, 4), &a));
       }},
      {"remove", [](HolidayArray& a) { RemoveHoliday(a, 1); }},
  };
  for (const auto& [what, rewrite] : cases) {
    SCOPED_TRACE(what);
    WriteDat(DatBytes({records[0], records[1]}));
    HolidayArray array;
    ASSERT_FALSE(ReadHolidays(array));
    WriteDat(theirs);
    rewrite(array);
    EXPECT_TRUE(array.FileChanged);
    EXPECT_EQ(ReadDat(), theirs);
    // Unchanged, the file is written, and written again after that.
    ASSERT_FALSE(ReadHolidays(array));
    SaveHolidays(array);
    rewrite(array);
    EXPECT_FALSE(array.FileChanged);
  }
}

// Runs `rewrite` in a child whose files may not grow past `limit` bytes, as on
// a full disk; gives the exit code of the program stop it ended in (-1: none).
int StopCodeUnderSizeLimit(rlim_t limit, const std::function<void()>& rewrite) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit l = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &l);
    try {
      rewrite();
    } catch (const ProgramStop& stop) {
      ::_exit(stop.Line == "Runtime error " + std::to_string(stop.ExitCode) ? stop.ExitCode : 254);
    }
    ::_exit(255);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

TEST_F(HolidayFile, FailedRewritesStopTheProgramWithTheOldFileWhole) {
  const auto records = FourHolidays();
  const auto bytes = DatBytes(records);
  WriteDat(bytes);
  HolidayArray array;
  array.Bytes = bytes;
  array.SetRecord(1, Holiday("Changed", HolidayConstant, 2, 2));

  EXPECT_EQ(StopCodeUnderSizeLimit(100, [&] { SaveHolidays(array); }), 101);
  EXPECT_EQ(StopCodeUnderSizeLimit(100, [&] { (void)AppendHoliday(records[0]); }), 101);
  EXPECT_EQ(StopCodeUnderSizeLimit(100, [&] { RemoveHoliday(array, 1); }), 101);
  EXPECT_EQ(ReadDat(), bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator{}),
            1);  // no temporary file left behind
}

}  // namespace
}  // namespace festra
