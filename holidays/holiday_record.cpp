#include "holidays/holiday_record.h"

#include <algorithm>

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

std::string ReadText(std::span<const std::uint8_t, HolidayRecordSize> bytes, std::size_t at,
                     std::size_t max) {
  const std::size_t len = std::min<std::size_t>(bytes[at], max);
  return std::string(reinterpret_cast<const char*>(bytes.data() + at + 1), len);
}

void WriteText(HolidayRecordBytes& bytes, std::size_t at, std::size_t max, std::string_view text) {
  const std::size_t len = std::min(text.size(), max);
  bytes[at] = static_cast<std::uint8_t>(len);
  std::copy_n(text.begin(), len, bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::uint16_t ReadWord(std::span<const std::uint8_t, HolidayRecordSize> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void WriteWord(HolidayRecordBytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

HolidayRecord DecodeHoliday(std::span<const std::uint8_t, HolidayRecordSize> bytes) {
  HolidayRecord r;
  r.Name = ReadText(bytes, NameAt, HolidayNameMax);
  r.ScreenFileName = ReadText(bytes, ScreenFileAt, HolidayScreenFileMax);
  r.AuthorLock = bytes[AuthorLockAt];
  r.OnOffSwitch = bytes[OnOffAt];
  r.Type = static_cast<HolidayType>(bytes[TypeAt]);
  r.Month = ReadWord(bytes, MonthAt);
  r.Day = ReadWord(bytes, DayAt);
  r.Week = ReadWord(bytes, WeekAt);
  r.Shift = static_cast<std::int8_t>(bytes[ShiftAt]);
  std::copy_n(bytes.begin() + ReservedAt, HolidayReservedSize, r.Reserved.begin());
  return r;
}

HolidayRecordBytes EncodeHoliday(const HolidayRecord& r) {
  HolidayRecordBytes bytes{};
  WriteText(bytes, NameAt, HolidayNameMax, r.Name);
  WriteText(bytes, ScreenFileAt, HolidayScreenFileMax, r.ScreenFileName);
  bytes[AuthorLockAt] = r.AuthorLock;
  bytes[OnOffAt] = r.OnOffSwitch;
  bytes[TypeAt] = static_cast<std::uint8_t>(r.Type);
  WriteWord(bytes, MonthAt, r.Month);
  WriteWord(bytes, DayAt, r.Day);
  WriteWord(bytes, WeekAt, r.Week);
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
