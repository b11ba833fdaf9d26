// Ordering the holiday list, and the menu that chooses the order.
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

// OrderHolidayList, showing a blinking notice meanwhile. Any method other than 1 and 2 restores
// file order.
void SortHolidayList(HolidayList& list, std::uint8_t method);

// "Select Method To Sort": on Enter stores the method in `sortMethod` and
// sorts; Esc changes nothing.
void SortHolidaysMenu(HolidayList& list, std::uint8_t& sortMethod);

}  // namespace festra
