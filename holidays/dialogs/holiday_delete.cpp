#include "holidays/dialogs/holiday_delete.h"

#include "tui/messages.h"
#include "tui/pick_menu.h"

namespace festra {

bool DeleteHoliday(HolidayArray& array, int n) {
  if (!array.Has(n)) return false;
  const HolidayRecord record = array.Record(n);
  if (record.Type == HolidayInternal) {
    ShowMessage("Unable to delete an internal holiday!");
    return false;
  }
  if (IsAuthorLocked(record)) {
    ShowMessage("Unable to delete selected holiday. Locked by Author!");
    return false;
  }
  if (!AskYesNo("OK to delete " + record.Name + "?", false)) return false;
  RemoveHoliday(array, n);
  return true;
}

}  // namespace festra
