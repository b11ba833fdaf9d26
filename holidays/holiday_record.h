// One holiday of FESTRA.DAT: a 64-byte record, read and written byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace festra {

constexpr std::size_t HolidayRecordSize = 64;
constexpr std::size_t HolidayNameMax = 30;        // bytes 0..30: length, then text
constexpr std::size_t HolidayScreenFileMax = 12;  // bytes 31..43: length, then text
constexpr std::size_t HolidayReservedSize = 10;   // bytes 54..63

using HolidayRecordBytes = std::array<std::uint8_t, HolidayRecordSize>;

// The stored type byte. Values above 3 come only from files this program did
// not write; they are kept as they are and given no date.
enum HolidayType : std::uint8_t {
  HolidayDefault = 0,
  HolidayConstant = 1,
  HolidayVariable = 2,
  HolidayInternal = 3,
};

struct HolidayRecord {
  std::string Name;              // up to 30 characters
  std::string ScreenFileName;    // up to 12 characters ("Screen Title" in the editor)
  std::uint8_t AuthorLock = 0;   // 0 = No, 1 = Yes
  std::uint8_t OnOffSwitch = 0;  // 0 = Off, 1 = On
  HolidayType Type = HolidayDefault;
  std::uint16_t Month = 0;  // 1..12
  std::uint16_t Day = 0;    // Constant: day of the month; Variable: weekday 0 = Sunday..6
  std::uint16_t Week = 0;   // Variable: 1..4 = first..fourth, 5 = last
  std::int8_t Shift = 0;    // days added to the computed date (Constant, Variable)
  std::array<std::uint8_t, HolidayReservedSize> Reserved{};  // kept as found

  bool operator==(const HolidayRecord&) const = default;
};

// Length bytes over the field's room are read as the field's maximum; texts
// longer than the field are cut when written. Bytes behind a text are written
// as zero.
HolidayRecord DecodeHoliday(std::span<const std::uint8_t, HolidayRecordSize> bytes);
HolidayRecordBytes EncodeHoliday(const HolidayRecord& record);

// A lock or switch byte above 1 counts as set, as the editor's toggles treat it.
bool IsAuthorLocked(const HolidayRecord& record);
bool IsSwitchedOn(const HolidayRecord& record);
std::string_view OnOffText(const HolidayRecord& record);       // "Off" / "On"
std::string_view AuthorLockText(const HolidayRecord& record);  // "No" / "Yes"
// "Default", "Constant", "Variable", "Internal"; "unknown" above 3.
std::string_view HolidayTypeName(std::uint8_t type);

// True when the upper-cased screen file name begins with `code` (an Internal
// holiday's rule code such as "HD3074"); the record's type is not looked at.
bool ScreenFileHasCode(const HolidayRecord& record, std::string_view code);

}  // namespace festra
