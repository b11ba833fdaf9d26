#include "holidays/dialogs/holiday_add.h"

#include "holidays/dialogs/holiday_field_dialogs.h"
#include "holidays/holiday_file.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"

namespace festra {

namespace {

void ShowFileFull() {
  ShowMessage("Unable to add holiday. FESTRA.DAT holds 1023 holidays!");
}

}  // namespace

bool AddHoliday(HolidayArray* loaded) {
  // A full file is told before the first question, not after the seventh.
  if (HolidayFileFull()) {
    ShowFileFull();
    return false;
  }
  HolidayRecord record;
  if (!EditHolidayField(record, FieldHolidayName)) return false;
  if (!EditHolidayField(record, FieldScreenTitle)) return false;
  record.AuthorLock = 0;
  record.OnOffSwitch = 1;
  if (!HolidayTypeMenu(record)) return false;
  for (const int field : {FieldMonth, FieldDay, FieldWeek, FieldShift}) {
    if (!EditHolidayField(record, field)) return false;
  }
  if (!AskYesNo("OK to add new holiday to database?", true)) return false;
  // Another program may have filled the file meanwhile.
  if (AppendHoliday(record, loaded)) return true;
  ShowFileFull();
  return false;
}

}  // namespace festra
