#include "holidays/run_state.h"

#include "holidays/holiday_dates.h"

namespace festra {

void ResetHolidaysState() {
  TableCounter = 0;
  TableHolidayRule = FeastRule::Computed;
}

}  // namespace festra
