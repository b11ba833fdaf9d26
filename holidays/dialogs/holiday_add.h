// "Add New Holiday": the field dialogs in a fixed order on an empty record,
// then the record appended to FESTRA.DAT.
#pragma once

namespace festra {

struct HolidayArray;

// True when a holiday was appended to FESTRA.DAT; nothing is written before
// the last question, and Esc anywhere before it adds nothing. With `loaded`
// (the array the menu holds), a file changed since it was loaded is not
// written and the array says so; the result is then true as well.
bool AddHoliday(HolidayArray* loaded = nullptr);

}  // namespace festra
