// Ordering the holiday list.
#pragma once

#include <cstdint>

#include "holidays/holiday_list.h"

namespace festra {

// The list's order: 0 file order ("No Sort"), 1 by name, 2 by date.
enum SortMethodCode : std::uint8_t {
  SortNone = 0,
  SortByName = 1,
  SortByDate = 2,
};

// Reorders the list in place by stable insertion of whole slots, without a
// word on the screen. Any method other than 1 and 2 restores file order.
void OrderHolidayList(HolidayList& list, std::uint8_t method);

}  // namespace festra
