#include "print/printer_files.h"

#include <algorithm>

#include "platform/files/dos_file.h"
#include "platform/files/file_exists.h"
#include "platform/files/file_rewrite.h"
#include "platform/files/supplied_file.h"
#include "platform/os/program_stop.h"
#include "util/byte_fields.h"
#include "util/memory.h"

namespace festra {

PrinterSettings CurrentPrinterSettings;
PrinterCodes CurrentPrinterCodes;
std::array<std::uint8_t, PrinterCodeRecordSize> PrinterCodeBuffer{};

namespace {

// Printer.Dft as last loaded or saved: a save checks that nobody changed it since.
FileStamp printerSettingsStamp;

// Printer.Dft
constexpr std::size_t DftName = 0;
constexpr std::size_t DftCodeRecord = 51;
constexpr std::size_t DftExtendedLines = 53;
constexpr std::size_t DftLinesPerPage = 54;
constexpr std::size_t DftPort = 55;
constexpr std::size_t DftBaudRate = 56;
constexpr std::size_t DftParity = 57;
constexpr std::size_t DftDataBits = 58;
constexpr std::size_t DftStopBits = 59;
static_assert(DftStopBits + 1 == PrinterSettingsSize);

// Printer.Nme
constexpr std::size_t NmeName = 0;
constexpr std::size_t NmeCodeRecord = 51;
static_assert(NmeCodeRecord + 2 == PrinterNameRecordSize);

// Printer.Cde
constexpr std::size_t CdeDescription = 0;
constexpr std::size_t CdeDescriptionMax = 50;
constexpr std::size_t CdeExtendedLines = 51;
constexpr std::size_t CdeSlots = 52;
constexpr std::size_t CdePool = 88;
static_assert(CdeSlots + 2 * CodeSlotCount == CdePool);
static_assert(CdePool + CodePoolSize == PrinterCodeRecordSize);

}  // namespace

std::string PortName(std::uint8_t port) {
  static const char* const names[] = {"LPT1", "LPT2", "LPT3", "LPT4",
                                      "COM1", "COM2", "COM3", "COM4"};
  return port <= PortCom4 ? names[port] : "";
}

void ApplySerialDefaults(PrinterSettings& s) {
  if (s.BaudRate < 1 || s.BaudRate > 8) s.BaudRate = 7;
  if (s.Parity < 1 || s.Parity > 3) s.Parity = 1;
  if (s.DataBits < 1 || s.DataBits > 4) s.DataBits = 3;
  if (s.StopBits < 1 || s.StopBits > 2) s.StopBits = 1;
}

PrinterSettings DefaultPrinterSettings() {
  PrinterSettings s;
  s.Name = "Epson";
  s.CodeRecord = 24;
  s.LinesPerPage = 60;
  return s;
}

std::array<std::uint8_t, PrinterSettingsSize> EncodePrinterSettings(const PrinterSettings& s) {
  std::array<std::uint8_t, PrinterSettingsSize> b{};
  WriteCountedText(b, DftName, PrinterNameMax, s.Name);
  WriteI16LE(b, DftCodeRecord, s.CodeRecord);
  b[DftExtendedLines] = s.ExtendedLines;
  b[DftLinesPerPage] = s.LinesPerPage;
  b[DftPort] = s.Port;
  b[DftBaudRate] = s.BaudRate;
  b[DftParity] = s.Parity;
  b[DftDataBits] = s.DataBits;
  b[DftStopBits] = s.StopBits;
  return b;
}

PrinterSettings DecodePrinterSettings(std::span<const std::uint8_t, PrinterSettingsSize> b) {
  PrinterSettings s;
  s.Name = ReadCountedText(b, DftName, PrinterNameMax);
  s.CodeRecord = ReadI16LE(b, DftCodeRecord);
  s.ExtendedLines = b[DftExtendedLines];
  s.LinesPerPage = b[DftLinesPerPage];
  s.Port = b[DftPort];
  s.BaudRate = b[DftBaudRate];
  s.Parity = b[DftParity];
  s.DataBits = b[DftDataBits];
  s.StopBits = b[DftStopBits];
  return s;
}

std::array<std::uint8_t, PrinterNameRecordSize> EncodePrinterNameRecord(
    const PrinterNameRecord& r) {
  std::array<std::uint8_t, PrinterNameRecordSize> b{};
  WriteCountedText(b, NmeName, PrinterNameMax, r.Name);
  WriteI16LE(b, NmeCodeRecord, r.CodeRecord);
  return b;
}

PrinterNameRecord DecodePrinterNameRecord(std::span<const std::uint8_t, PrinterNameRecordSize> b) {
  PrinterNameRecord r;
  r.Name = ReadCountedText(b, NmeName, PrinterNameMax);
  r.CodeRecord = ReadI16LE(b, NmeCodeRecord);
  return r;
}

std::array<std::uint8_t, PrinterCodeRecordSize> EncodePrinterCodeRecord(
    const PrinterCodeRecord& r) {
  std::array<std::uint8_t, PrinterCodeRecordSize> b{};
  WriteCountedText(b, CdeDescription, CdeDescriptionMax, r.Description);
  b[CdeExtendedLines] = r.ExtendedLines;
  for (int k = 0; k < CodeSlotCount; ++k) {
    b[CdeSlots + 2 * k] = r.Slots[k].Start;
    b[CdeSlots + 2 * k + 1] = r.Slots[k].End;
  }
  std::copy(r.Pool.begin(), r.Pool.end(), b.begin() + CdePool);
  return b;
}

PrinterCodeRecord DecodePrinterCodeRecord(std::span<const std::uint8_t, PrinterCodeRecordSize> b) {
  PrinterCodeRecord r;
  r.Description = ReadCountedText(b, CdeDescription, CdeDescriptionMax);
  r.ExtendedLines = b[CdeExtendedLines];
  for (int k = 0; k < CodeSlotCount; ++k) {
    r.Slots[k].Start = b[CdeSlots + 2 * k];
    r.Slots[k].End = b[CdeSlots + 2 * k + 1];
  }
  std::copy_n(b.begin() + CdePool, CodePoolSize, r.Pool.begin());
  return r;
}

std::string SlotCode(const PrinterCodeRecord& r, int slot) {
  if (slot < 1 || slot > CodeSlotCount) return {};
  const int start = r.Slots[slot - 1].Start;
  const int end = std::min<int>(r.Slots[slot - 1].End, CodePoolSize);
  if (start == 0 || start > CodePoolSize || end < start) return {};
  const int length = std::min<int>(end - start + 1, PrinterCodeMax);
  return std::string(reinterpret_cast<const char*>(r.Pool.data() + start - 1),
                     static_cast<std::size_t>(length));
}

PrinterNameRecord PrinterNameList::Record(int i) const {
  const std::size_t at = PrinterNameRecordSize * static_cast<std::size_t>(i - 1);
  if (i < 1 || at + PrinterNameRecordSize > Bytes.size()) return {};
  return DecodePrinterNameRecord(std::span<const std::uint8_t, PrinterNameRecordSize>(
      Bytes.data() + at, PrinterNameRecordSize));
}

void LoadPrinterSettings() {
  if (FileExists(PrinterDefaultsFile)) {
    DosFile file;
    std::array<std::uint8_t, PrinterSettingsSize> bytes{};
    std::size_t got = 0;
    IoError err = file.Open(PrinterDefaultsFile, DosFile::Mode::Read);
    if (err == DosOk) err = file.Read(bytes.data(), bytes.size(), got);
    if (err == DosOk && got < bytes.size()) err = DosDiskReadError;
    if (err == DosOk) err = StampOpenFile(file, bytes, printerSettingsStamp);
    const IoError closeErr = file.Close();
    if (err == DosOk) err = closeErr;
    if (err != DosOk) RuntimeErrorStop(err, PrinterDefaultsFile);
    CurrentPrinterSettings = DecodePrinterSettings(bytes);
    return;
  }
  CurrentPrinterSettings = DefaultPrinterSettings();
  printerSettingsStamp = FileStamp{};
  SavePrinterSettings();
}

SaveOutcome SavePrinterSettings() {
  const auto bytes = EncodePrinterSettings(CurrentPrinterSettings);
  const RewriteResult r =
      RewriteFile(PrinterDefaultsFile, bytes, TailRule::Cut, &printerSettingsStamp);
  if (r.Changed) return SaveOutcome::Changed;
  if (r.Error != DosOk) RuntimeErrorStop(r.Error, PrinterDefaultsFile);
  printerSettingsStamp = r.Stamp;
  return SaveOutcome::Saved;
}

PrinterFileRead ReadPrinterCodes() {
  PrinterFileRead read;
  for (auto& entry : CurrentPrinterCodes.Entries) entry.clear();
  CurrentPrinterCodes.Entry(CodeFormFeed) = "\x0C";
  const std::string codesFile = SuppliedFileName(PrinterCodesFile);
  if (!FileExists(codesFile)) {
    read.Missing = true;
    return read;
  }
  // On a file that did not open every later step fails too.
  DosFile file;
  IoError err = file.Open(codesFile, DosFile::Mode::Read);
  if (err) read.Errors.push_back(err);
  const std::int16_t record = CurrentPrinterSettings.CodeRecord;
  // A negative record number cannot be reached; reading on from the start of
  // the file would give another printer's codes.
  err = record < 0 ? DosSeekError
                   : file.Seek(static_cast<std::uint64_t>(record) * PrinterCodeRecordSize);
  if (err) read.Errors.push_back(err);
  if (record >= 0) {
    std::array<std::uint8_t, PrinterCodeRecordSize> bytes{};
    std::size_t got = 0;
    err = file.Read(bytes.data(), bytes.size(), got);
    if (!err && got < bytes.size()) err = DosDiskReadError;
    if (!err) PrinterCodeBuffer = bytes;
    if (err) read.Errors.push_back(err);
  }
  err = file.IsOpen() ? file.Close() : DosFileNotOpen;
  if (err) read.Errors.push_back(err);

  const PrinterCodeRecord codes = DecodePrinterCodeRecord(PrinterCodeBuffer);
  for (int k = 1; k <= PrinterCodeEntries; ++k) {
    if (codes.Slots[k - 1].Start != 0) CurrentPrinterCodes.Entry(k) = SlotCode(codes, k);
  }
  return read;
}

PrinterFilesFound FindPrinterFiles() {
  return {.Names = FileExists(SuppliedFileName(PrinterNamesFile)),
          .Codes = FileExists(SuppliedFileName(PrinterCodesFile))};
}

PrinterFileRead ReadPrinterNameFile(PrinterNameList& list) {
  PrinterFileRead read;
  list.Bytes.clear();
  list.Count = 0;
  DosFile file;
  if (const IoError err = file.Open(SuppliedFileName(PrinterNamesFile), DosFile::Mode::Read)) {
    // Nothing can be read from a file that did not open.
    read.Errors.push_back(err);
    return read;
  }
  std::uint64_t size = 0;
  if (const IoError err = file.Size(size)) read.Errors.push_back(err);
  if (size == 0 || size > SIZE_MAX || !Reserve(list.Bytes, static_cast<std::size_t>(size))) {
    file.Close();
    list.Bytes.clear();
    read.NoMemory = true;
    return read;
  }
  std::size_t got = 0;
  IoError err = file.Read(list.Bytes.data(), list.Bytes.size(), got);
  if (!err && got < list.Bytes.size()) err = DosDiskReadError;
  if (err) read.Errors.push_back(err);
  file.Close();
  list.Count = static_cast<int>(std::min<std::size_t>(got / PrinterNameRecordSize, INT32_MAX));
  read.Kept = true;
  return read;
}

}  // namespace festra
