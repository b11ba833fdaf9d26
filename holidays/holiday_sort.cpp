#include "holidays/holiday_sort.h"

namespace festra {

void SortHolidayList(HolidayList&, std::uint8_t) {}

void SortHolidaysMenu(HolidayList&, std::uint8_t&) {}

}  // namespace festra
