#include "print/printer_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/os/program_stop.h"
#include "print/run_state.h"
#include "tests/support/scratch_dir.h"
#include "util/memory.h"

namespace festra {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Each test in a fresh scratch directory, with the printer state as a run starts.
class PrinterFiles : public testing::InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    ResetPrintState();
  }
};

TEST(PrinterRecords, SettingsFieldsSitAtTheirOffsets) {
  PrinterSettings s;
  s.Name = "Star NX-1000";
  s.CodeRecord = 0x1234;
  s.ExtendedLines = 1;
  s.LinesPerPage = 66;
  s.Port = PortCom2;
  s.BaudRate = 8;
  s.Parity = 3;
  s.DataBits = 4;
  s.StopBits = 2;
  const auto b = EncodePrinterSettings(s);
  EXPECT_EQ(b[0], 12);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 13), "Star NX-1000");
  EXPECT_EQ(b[13], 0);
  EXPECT_EQ(b[51], 0x34);
  EXPECT_EQ(b[52], 0x12);
  EXPECT_EQ((std::vector<int>(b.begin() + 53, b.end())), (std::vector<int>{1, 66, 5, 8, 3, 4, 2}));
  EXPECT_EQ(DecodePrinterSettings(b), s);
}

TEST(PrinterRecords, OverlongLengthBytesAreClamped) {
  std::array<std::uint8_t, PrinterSettingsSize> dft{};
  dft.fill('x');
  dft[0] = 0xFF;
  EXPECT_EQ(DecodePrinterSettings(dft).Name, std::string(50, 'x'));
  std::array<std::uint8_t, PrinterNameRecordSize> nme{};
  nme.fill('y');
  nme[0] = 51;
  nme[51] = 0xFF;  // code record -1
  const PrinterNameRecord r = DecodePrinterNameRecord(nme);
  EXPECT_EQ(r.Name, std::string(50, 'y'));
  EXPECT_EQ(r.CodeRecord, static_cast<std::int16_t>(0x79FF));
  std::array<std::uint8_t, PrinterCodeRecordSize> cde{};
  cde[0] = 200;
  EXPECT_EQ(DecodePrinterCodeRecord(cde).Description.size(), 50u);
}

TEST(PrinterRecords, CodeRecordLayout) {
  PrinterCodeRecord r;
  r.ExtendedLines = 1;
  r.Slots[0] = {1, 2};
  r.Slots[17] = {3, 3};
  r.Pool[0] = 0x1B;
  r.Pool[179] = 0xEE;
  const auto b = EncodePrinterCodeRecord(r);
  EXPECT_EQ(b[51], 1);
  EXPECT_EQ(b[52], 1);
  EXPECT_EQ(b[53], 2);
  EXPECT_EQ(b[86], 3);
  EXPECT_EQ(b[87], 3);
  EXPECT_EQ(b[88], 0x1B);
  EXPECT_EQ(b[267], 0xEE);
}

TEST(PrinterRecords, SlotCodes) {
  PrinterCodeRecord r;
  for (int p = 1; p <= CodePoolSize; ++p) r.Pool[p - 1] = static_cast<std::uint8_t>(p);
  auto bytes = [](int from, int to) {
    std::string s;
    for (int p = from; p <= to; ++p) s += static_cast<char>(p);
    return s;
  };
  const struct {
    int Start, End;
    std::string Code;
  } cases[] = {
      {0, 5, ""},           // start 0: empty whatever the end
      {7, 7, bytes(7, 7)},  // start = end: one byte
      {7, 6, ""},           // end = start - 1: empty code
      {7, 3, ""},           // end below start - 1
      {10, 12, bytes(10, 12)},
      {11, 12, bytes(11, 12)},      // shares pool bytes with the one above
      {1, 40, bytes(1, 40)},        // the longest code
      {1, 60, bytes(1, 40)},        // longer codes are cut to 40
      {170, 255, bytes(170, 180)},  // nothing read past the pool
      {181, 200, ""},               // starts past the pool
      {255, 255, ""},
  };
  for (const auto& c : cases) {
    r.Slots[1] = {static_cast<std::uint8_t>(c.Start), static_cast<std::uint8_t>(c.End)};
    EXPECT_EQ(SlotCode(r, 2), c.Code) << c.Start << ".." << c.End;
  }
  EXPECT_EQ(SlotCode(r, 0), "");
  EXPECT_EQ(SlotCode(r, 19), "");
}

TEST_F(PrinterFiles, MissingDefaultsFileIsCreated) {
  LoadPrinterSettings();
  std::vector<std::uint8_t> expected(60, 0);
  expected[0] = 5;
  for (int i = 0; i < 5; ++i) expected[1 + i] = static_cast<std::uint8_t>("Epson"[i]);
  expected[51] = 0x18;
  expected[54] = 0x3C;
  EXPECT_EQ(ReadBytes("Printer.Dft"), expected);
  EXPECT_EQ(CurrentPrinterSettings, DefaultPrinterSettings());
}

TEST_F(PrinterFiles, DefaultsAreReadAndSavedWhole) {
  PrinterSettings s = DefaultPrinterSettings();
  s.Name = "HP LaserJet";
  s.Port = PortCom1;
  s.BaudRate = 7;
  auto bytes = EncodePrinterSettings(s);
  std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
  file.push_back(0xAA);  // more than one record: only the first counts
  WriteBytes("Printer.Dft", file);
  LoadPrinterSettings();
  EXPECT_EQ(CurrentPrinterSettings, s);
  CurrentPrinterSettings.LinesPerPage = 72;
  SavePrinterSettings();
  s.LinesPerPage = 72;
  bytes = EncodePrinterSettings(s);
  EXPECT_EQ(ReadBytes("Printer.Dft"), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Printer.Dft changed by another program after the set-up loaded it: the save
// writes nothing over it; after the next load it saves again.
TEST_F(PrinterFiles, DefaultsChangedSinceTheLoadAreNotOverwritten) {
  LoadPrinterSettings();
  PrinterSettings theirs = DefaultPrinterSettings();
  theirs.Name = "Their Printer";
  const auto bytes = EncodePrinterSettings(theirs);
  WriteBytes("Printer.Dft", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  CurrentPrinterSettings.LinesPerPage = 72;
  EXPECT_EQ(SavePrinterSettings(), SaveOutcome::Changed);
  EXPECT_EQ(ReadBytes("Printer.Dft"), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  LoadPrinterSettings();
  EXPECT_EQ(CurrentPrinterSettings, theirs);
  CurrentPrinterSettings.LinesPerPage = 72;
  EXPECT_EQ(SavePrinterSettings(), SaveOutcome::Saved);
  EXPECT_EQ(SavePrinterSettings(), SaveOutcome::Saved);
  EXPECT_EQ(ReadBytes("Printer.Dft")[54], 72);
}

TEST_F(PrinterFiles, ShortOrUnreadableDefaultsFileStops) {
  WriteBytes("Printer.Dft", std::vector<std::uint8_t>(59, 1));
  try {
    LoadPrinterSettings();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.ExitCode, 100);
    EXPECT_EQ(stop.Line, "Runtime error 100");
  }
  std::filesystem::remove("Printer.Dft");
  std::filesystem::create_directory("Printer.Dft");
  EXPECT_THROW(LoadPrinterSettings(), ProgramStop);
  EXPECT_THROW(SavePrinterSettings(), ProgramStop);
}

// Printer.Cde with the given records.
void WriteCodeFile(const std::vector<PrinterCodeRecord>& records) {
  std::vector<std::uint8_t> bytes;
  for (const auto& r : records) {
    const auto record = EncodePrinterCodeRecord(r);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  WriteBytes("Printer.Cde", bytes);
}

TEST_F(PrinterFiles, CodesComeFromTheChosenRecord) {
  PrinterCodeRecord plain;  // no codes at all
  PrinterCodeRecord escp;
  escp.Slots[0] = {1, 2};   // form feed 1B 0C
  escp.Slots[1] = {3, 4};   // bold on ESC E
  escp.Slots[2] = {5, 6};   // bold off ESC F
  escp.Slots[11] = {4, 4};  // letter quality on shares "E" with bold on
  escp.Slots[15] = {1, 1};  // entry 16 is kept too
  escp.Slots[16] = {1, 1};  // slot 17 is not
  const std::uint8_t pool[] = {0x1B, 0x0C, 0x1B, 'E', 0x1B, 'F'};
  std::copy(std::begin(pool), std::end(pool), escp.Pool.begin());
  WriteCodeFile({plain, escp});

  CurrentPrinterSettings.CodeRecord = 1;
  EXPECT_TRUE(ReadPrinterCodes().Errors.empty());
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeFormFeed), "\x1B\x0C");
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn),
            "\x1B"
            "E");
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOff),
            "\x1B"
            "F");
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeLetterQualityOn), "E");
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeLetterQualityOff), "");
  EXPECT_EQ(CurrentPrinterCodes.Entry(16), "\x1B");

  CurrentPrinterSettings.CodeRecord = 0;
  EXPECT_TRUE(ReadPrinterCodes().Errors.empty());
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeFormFeed), "\x0C");
  for (int k = 2; k <= PrinterCodeEntries; ++k) EXPECT_EQ(CurrentPrinterCodes.Entry(k), "") << k;
}

TEST_F(PrinterFiles, NameFileRecordCounts) {
  const struct {
    std::size_t Size;
    int Count;
  } cases[] = {{52, 0}, {53, 1}, {105, 1}, {106, 2}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes(c.Size, 0);
    bytes[0] = 3;
    bytes[1] = 'A';
    WriteBytes("Printer.Nme", bytes);
    PrinterNameList list;
    ASSERT_TRUE(ReadPrinterNameFile(list).Kept) << c.Size;
    EXPECT_EQ(list.Count, c.Count) << c.Size;
    EXPECT_EQ(list.Bytes.size(), c.Size);
  }
}

// What the reads give back, step by step: the dialogs tell it in this order.
TEST_F(PrinterFiles, ReadsGiveEachFailureInOrder) {
  PrinterCodeRecord r;
  r.Slots[1] = {1, 1};
  r.Pool[0] = 'B';
  WriteCodeFile({r});
  CurrentPrinterSettings.CodeRecord = 5;  // past the end of the file
  EXPECT_EQ(ReadPrinterCodes().Errors, std::vector<IoError>{DosDiskReadError});
  CurrentPrinterSettings.CodeRecord = -1;
  EXPECT_EQ(ReadPrinterCodes().Errors, std::vector<IoError>{DosSeekError});

  std::filesystem::remove("Printer.Cde");
  EXPECT_TRUE(ReadPrinterCodes().Missing);
  std::filesystem::create_directory("Printer.Cde");
  CurrentPrinterSettings.CodeRecord = 0;
  EXPECT_EQ(ReadPrinterCodes().Errors, (std::vector<IoError>{DosAccessDenied, DosFileNotOpen,
                                                             DosFileNotOpen, DosFileNotOpen}));

  PrinterNameList list;
  PrinterFileRead names = ReadPrinterNameFile(list);
  EXPECT_EQ(names.Errors, std::vector<IoError>{DosFileNotFound});
  EXPECT_FALSE(names.Kept);
  WriteBytes("Printer.Nme", {});
  names = ReadPrinterNameFile(list);
  EXPECT_TRUE(names.NoMemory);
  EXPECT_FALSE(names.Kept);
  EXPECT_EQ(FindPrinterFiles().Names, true);
  EXPECT_EQ(FindPrinterFiles().Codes, true);  // the directory is found
}

}  // namespace
}  // namespace festra
