// "Add New Holiday": the field dialogs in a fixed order on an empty record,
// then the record appended to FESTRA.DAT.
#pragma once

namespace festra {

// True when a holiday was appended to FESTRA.DAT; nothing is written before
// the last question, and Esc anywhere before it adds nothing.
bool AddHoliday();

}  // namespace festra
