// FESTRA.DAT: the holiday database, a plain sequence of 64-byte records, held
// whole in memory while the holiday options are open.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"
#include "holidays/holiday_record.h"
#include "platform/files/file_stamp.h"

namespace festra {

constexpr const char* HolidayFileName = "FESTRA.DAT";
// The file's size is kept in 16 bits: at most 1,023 whole records.
constexpr std::size_t HolidayFileMaxBytes = 65535;
constexpr int HolidayMaxRecords = 1023;

// The whole file as read, records numbered from 1. Bytes of a trailing part
// shorter than a record are held too, so that a rewrite keeps them.
struct HolidayArray {
  std::vector<std::uint8_t> Bytes;
  // FESTRA.DAT as loaded; a rewrite checks that nobody has changed it since.
  FileStamp Stamp;
  // Set by a rewrite that found the file changed by another program and so
  // wrote nothing: the holder tells the user and loads the file again.
  bool FileChanged = false;

  std::uint16_t Size() const { return static_cast<std::uint16_t>(Bytes.size()); }
  int Count() const { return static_cast<int>(Bytes.size() / HolidayRecordSize); }
  bool Has(int n) const { return n >= 1 && n <= Count(); }
  // Record n (1..Count()); an empty record for any other number.
  HolidayRecord Record(int n) const {
    if (!Has(n)) return {};
    return DecodeHoliday(std::span<const std::uint8_t, HolidayRecordSize>(Bytes.data() + Offset(n),
                                                                          HolidayRecordSize));
  }
  // Stores record n; numbers outside 1..Count() are ignored.
  void SetRecord(int n, const HolidayRecord& record) {
    if (!Has(n)) return;
    const HolidayRecordBytes bytes = EncodeHoliday(record);
    std::copy(bytes.begin(), bytes.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(Offset(n)));
  }
  void Clear() {
    Bytes.clear();
    Stamp = {};
    FileChanged = false;
  }

 private:
  static std::size_t Offset(int n) { return static_cast<std::size_t>(n - 1) * HolidayRecordSize; }
};

// Why FESTRA.DAT could not be read whole, with the DOS error number a caller
// without a screen ends with.
struct HolidayLoadFailure {
  enum class Reason : std::uint8_t {
    Missing,     // no such file (2)
    Io,          // the open, size or read failed (its own error)
    NoHolidays,  // not one whole record (100, a read past the end)
    TooLarge,    // more than 1,023 records (8, the block cannot be had)
    NoMemory,    // (8)
  };
  Reason What;
  IoError Code;
};

// Reads FESTRA.DAT whole into `array` without a word on the screen; the
// failure when there is no file, no whole record, no memory, or more than the
// file can hold (the array is then empty).
[[nodiscard]] std::optional<HolidayLoadFailure> ReadHolidays(HolidayArray& array);

// The message the holiday options show for a failure ("Unable to find
// FESTRA.DAT"); empty for an I/O error, whose code is shown instead.
std::string_view HolidayLoadMessage(const HolidayLoadFailure& failure);

// Writes the array over FESTRA.DAT from its first byte; the file is not
// shortened. A failure stops the program ("Runtime error N"), the old file whole.
// A file changed since the array was loaded is not written: FileChanged is set.
void SaveHolidays(HolidayArray& array);

// True when FESTRA.DAT already holds the most whole records it can, so that
// an add can be refused before anything is asked; false when it has room, is
// missing or cannot be looked at (AppendHoliday checks again).
[[nodiscard]] bool HolidayFileFull();

// Adds the record after the last whole record of FESTRA.DAT, creating the file
// when missing. False (nothing written) when the file already holds the most
// records it can; a failure stops the program as SaveHolidays does. With
// `loaded`, a file changed since it was loaded is not written and the
// array's FileChanged is set (the result is true: the file needs loading).
[[nodiscard]] bool AppendHoliday(const HolidayRecord& record, HolidayArray* loaded = nullptr);

// Rewrites FESTRA.DAT without record n (the array too); numbers outside the
// array change nothing. A failure of the rewrite stops the program as
// SaveHolidays does. A file changed since the array was loaded is not
// written: FileChanged is set.
void RemoveHoliday(HolidayArray& array, int n);

}  // namespace festra
