// The field dialogs of the holiday editor and the add dialog: one text box or
// sub-menu per field of a holiday, numbered like the edit menu's items.
#pragma once

#include "holidays/holiday_record.h"

namespace festra {

// The edit menu's field numbers.
enum HolidayField : int {
  FieldHolidayName = 1,
  FieldScreenTitle = 2,
  FieldAuthorLock = 3,
  FieldOnOffSwitch = 4,
  FieldScreenType = 5,
  FieldMonth = 6,
  FieldDay = 7,
  FieldWeek = 8,
  FieldShift = 9,
};

// Runs the dialog of `field` on the record, changing it in place. False when
// that dialog ended with Esc, or when the holiday may not be edited there
// (Internal holidays not at all; author-locked ones only in fields 3 and 4).
bool EditHolidayField(HolidayRecord& record, int field);

// "Select Holiday Type" (Constant or Variable); false on Esc or without memory.
bool HolidayTypeMenu(HolidayRecord& record);

}  // namespace festra
