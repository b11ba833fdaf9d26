#include "holidays/holiday_file.h"

#include <algorithm>

#include "platform/files/dos_file.h"
#include "platform/files/file_exists.h"
#include "platform/files/file_rewrite.h"
#include "platform/os/program_stop.h"
#include "util/memory.h"

namespace festra {

namespace {

// Every rewrite of the database keeps the file the name reaches; a failure
// ends the program with the old file whole. With `loaded`, a file that another
// program changed since that load is left alone and the array says so.
void RewriteHolidayFile(std::span<const std::uint8_t> bytes, TailRule tail, HolidayArray* loaded) {
  const RewriteResult r =
      RewriteFile(HolidayFileName, bytes, tail, loaded != nullptr ? &loaded->Stamp : nullptr);
  if (r.Changed) {
    loaded->FileChanged = true;
    return;
  }
  if (r.Error) RuntimeErrorStop(r.Error, HolidayFileName);
  if (loaded != nullptr) loaded->Stamp = r.Stamp;
}

}  // namespace

std::optional<HolidayLoadFailure> ReadHolidays(HolidayArray& array) {
  using Reason = HolidayLoadFailure::Reason;
  array.Clear();
  if (!FileExists(HolidayFileName)) return HolidayLoadFailure{Reason::Missing, DosFileNotFound};
  DosFile file;
  if (const auto err = file.Open(HolidayFileName, DosFile::Mode::Read))
    return HolidayLoadFailure{Reason::Io, err};
  std::uint64_t size = 0;
  if (const auto err = file.Size(size)) return HolidayLoadFailure{Reason::Io, err};
  if (size < HolidayRecordSize) return HolidayLoadFailure{Reason::NoHolidays, DosDiskReadError};
  // Past 16 bits the size cannot be kept, nor read by the swapper.
  if (size > HolidayFileMaxBytes) return HolidayLoadFailure{Reason::TooLarge, DosNotEnoughMemory};
  if (!Reserve(array.Bytes, static_cast<std::size_t>(size)))
    return HolidayLoadFailure{Reason::NoMemory, DosNotEnoughMemory};
  std::size_t got = 0;
  if (const auto err = file.Read(array.Bytes.data(), array.Bytes.size(), got)) {
    array.Clear();
    return HolidayLoadFailure{Reason::Io, err};
  }
  // A file that shrank while it was read: keep only what is really there, so
  // that a later save does not write zeros for it.
  array.Bytes.resize(got);
  (void)StampOpenFile(file, array.Bytes, array.Stamp);
  file.Close();
  if (got < HolidayRecordSize) {
    array.Clear();
    return HolidayLoadFailure{Reason::NoHolidays, DosDiskReadError};
  }
  return std::nullopt;
}

std::string_view HolidayLoadMessage(const HolidayLoadFailure& failure) {
  switch (failure.What) {
    case HolidayLoadFailure::Reason::Missing:
      return "Unable to find FESTRA.DAT";
    case HolidayLoadFailure::Reason::NoHolidays:
      return "Unable to find any holidays!";
    case HolidayLoadFailure::Reason::TooLarge:
      return "Unable to use FESTRA.DAT. More than 1023 holidays!";
    case HolidayLoadFailure::Reason::NoMemory:
      return "Unable to get enough memory for holiday array!";
    case HolidayLoadFailure::Reason::Io:
      break;
  }
  return {};
}

void SaveHolidays(HolidayArray& array) {
  RewriteHolidayFile(array.Bytes, TailRule::Keep, &array);
}

bool HolidayFileFull() {
  if (!FileExists(HolidayFileName)) return false;
  DosFile file;
  if (file.Open(HolidayFileName, DosFile::Mode::Read)) return false;
  std::uint64_t size = 0;
  const bool sized = !file.Size(size);
  file.Close();
  return sized && size / HolidayRecordSize >= static_cast<std::uint64_t>(HolidayMaxRecords);
}

bool AppendHoliday(const HolidayRecord& record, HolidayArray* loaded) {
  std::vector<std::uint8_t> bytes;
  if (FileExists(HolidayFileName)) {
    if (const auto err = ReadFileBytes(HolidayFileName, bytes))
      RuntimeErrorStop(err, HolidayFileName);
  }
  const std::size_t whole = bytes.size() / HolidayRecordSize * HolidayRecordSize;
  if (whole / HolidayRecordSize >= static_cast<std::size_t>(HolidayMaxRecords)) {
    return false;
  }
  // The new record goes after the last whole one; a trailing part of a record
  // moves behind it rather than being written over.
  const auto encoded = EncodeHoliday(record);
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(whole), encoded.begin(), encoded.end());
  RewriteHolidayFile(bytes, TailRule::Cut, loaded);
  return true;
}

void RemoveHoliday(HolidayArray& array, int n) {
  if (!array.Has(n)) return;
  // The records behind n move down one place; a trailing part of a record
  // stays at the end.
  const auto at = array.Bytes.begin() + static_cast<std::ptrdiff_t>((n - 1) * HolidayRecordSize);
  array.Bytes.erase(at, at + HolidayRecordSize);
  RewriteHolidayFile(array.Bytes, TailRule::Cut, &array);
}

}  // namespace festra
