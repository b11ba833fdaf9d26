#include "holidays/dialogs/holiday_load.h"

#include "tui/messages.h"

namespace festra {

bool LoadHolidays(HolidayArray& array) {
  const auto failure = ReadHolidays(array);
  if (!failure) return true;
  if (failure->What == HolidayLoadFailure::Reason::Io)
    ShowIoError(failure->Code);
  else
    ShowMessage(HolidayLoadMessage(*failure));
  return false;
}

bool BuildHolidayList(HolidayArray& array, HolidayList& list) {
  list.clear();
  if (!LoadHolidays(array)) return false;
  if (!FillHolidayList(array, list)) {
    ShowMessage("Unable to get enough memory for holiday menu!");
    array.Clear();
    return false;
  }
  return true;
}

}  // namespace festra
