// A calendar date with its weekday, as the clock gives it and the date rules
// compute with it.
#pragma once

#include <cstdint>

namespace festra {

struct DateRecord {
  std::uint16_t Year = 1994;
  std::uint16_t Month = 1;
  std::uint16_t Day = 1;
  std::uint8_t WeekDay = 6;  // 0 = Sunday .. 6 = Saturday
};

}  // namespace festra
