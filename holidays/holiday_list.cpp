#include "holidays/holiday_list.h"

namespace festra {

std::int32_t LineRecordNumber(const MenuItemText& line) {
  const auto* b = line.Bytes.data() + 82;
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

void SetLineRecordNumber(MenuItemText& line, std::int32_t record) {
  const auto v = static_cast<std::uint32_t>(record);
  for (int i = 0; i < 4; ++i) line.Bytes[82 + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string HolidayLineText(std::string_view, const HolidayRecord&) {
  return {};
}

bool BuildHolidayList(HolidayArray& array, HolidayList& list) {
  array.Clear();
  list.clear();
  return false;
}

}  // namespace festra
