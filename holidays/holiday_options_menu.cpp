#include "holidays/holiday_options_menu.h"

namespace festra {

void HolidayOptionsMenu() {}

}  // namespace festra
