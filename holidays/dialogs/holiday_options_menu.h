#pragma once

namespace festra {

// The main menu's "Holiday Database Options".
void HolidayOptionsMenu();

}  // namespace festra
