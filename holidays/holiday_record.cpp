#include "holidays/holiday_record.h"

#include <algorithm>

#include "util/byte_fields.h"
#include "util/strings.h"

namespace festra {

namespace {

constexpr std::size_t NameAt = 0;
constexpr std::size_t ScreenFileAt = 31;
constexpr std::size_t AuthorLockAt = 44;
constexpr std::size_t OnOffAt = 45;
constexpr std::size_t TypeAt = 46;
constexpr std::size_t MonthAt = 47;
constexpr std::size_t DayAt = 49;
constexpr std::size_t WeekAt = 51;
constexpr std::size_t ShiftAt = 53;
constexpr std::size_t ReservedAt = 54;
static_assert(ScreenFileAt == NameAt + 1 + HolidayNameMax);
static_assert(AuthorLockAt == ScreenFileAt + 1 + HolidayScreenFileMax);
static_assert(ReservedAt + HolidayReservedSize == HolidayRecordSize);

}  // namespace

HolidayRecord DecodeHoliday(std::span<const std::uint8_t, HolidayRecordSize> bytes) {
  HolidayRecord r;
  r.Name = ReadCountedText(bytes, NameAt, HolidayNameMax);
  r.ScreenFileName = ReadCountedText(bytes, ScreenFileAt, HolidayScreenFileMax);
  r.AuthorLock = bytes[AuthorLockAt];
  r.OnOffSwitch = bytes[OnOffAt];
  r.Type = static_cast<HolidayType>(bytes[TypeAt]);
  r.Month = ReadU16LE(bytes, MonthAt);
  r.Day = ReadU16LE(bytes, DayAt);
  r.Week = ReadU16LE(bytes, WeekAt);
  r.Shift = static_cast<std::int8_t>(bytes[ShiftAt]);
  std::copy_n(bytes.begin() + ReservedAt, HolidayReservedSize, r.Reserved.begin());
  return r;
}

HolidayRecordBytes EncodeHoliday(const HolidayRecord& r) {
  HolidayRecordBytes bytes{};
  WriteCountedText(bytes, NameAt, HolidayNameMax, r.Name);
  WriteCountedText(bytes, ScreenFileAt, HolidayScreenFileMax, r.ScreenFileName);
  bytes[AuthorLockAt] = r.AuthorLock;
  bytes[OnOffAt] = r.OnOffSwitch;
  bytes[TypeAt] = static_cast<std::uint8_t>(r.Type);
  WriteU16LE(bytes, MonthAt, r.Month);
  WriteU16LE(bytes, DayAt, r.Day);
  WriteU16LE(bytes, WeekAt, r.Week);
  bytes[ShiftAt] = static_cast<std::uint8_t>(r.Shift);
  std::copy(r.Reserved.begin(), r.Reserved.end(), bytes.begin() + ReservedAt);
  return bytes;
}

bool IsAuthorLocked(const HolidayRecord& record) {
  return record.AuthorLock != 0;
}

bool IsSwitchedOn(const HolidayRecord& record) {
  return record.OnOffSwitch != 0;
}

std::string_view OnOffText(const HolidayRecord& record) {
  return IsSwitchedOn(record) ? "On" : "Off";
}

std::string_view AuthorLockText(const HolidayRecord& record) {
  return IsAuthorLocked(record) ? "Yes" : "No";
}

std::string_view HolidayTypeName(std::uint8_t type) {
  switch (type) {
    case HolidayDefault:
      return "Default";
    case HolidayConstant:
      return "Constant";
    case HolidayVariable:
      return "Variable";
    case HolidayInternal:
      return "Internal";
    default:
      return "unknown";
  }
}

bool ScreenFileHasCode(const HolidayRecord& record, std::string_view code) {
  return UpperCase(record.ScreenFileName).starts_with(code);
}

}  // namespace festra
