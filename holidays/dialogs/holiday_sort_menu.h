// "Sort Holidays": the menu that chooses the order of the holiday list, and
// the notice shown while the list is put in order.
#pragma once

#include <cstdint>

#include "holidays/holiday_sort.h"

namespace festra {

// Puts the list in order (OrderHolidayList), showing a blinking notice meanwhile.
void SortHolidayList(HolidayList& list, std::uint8_t method);

// "Select Method To Sort": on Enter stores the method in `sortMethod` and
// sorts; Esc changes nothing.
void SortHolidaysMenu(HolidayList& list, std::uint8_t& sortMethod);

}  // namespace festra
