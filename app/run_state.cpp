#include "app/run_state.h"

#include "config/run_state.h"
#include "holidays/run_state.h"
#include "print/run_state.h"
#include "tui/run_state.h"
#include "util/run_state.h"

namespace festra {

void ResetRunState() {
  ResetUtilState();
  ResetTuiState();
  ResetPrintState();
  ResetHolidaysState();
  ResetConfigState();
}

}  // namespace festra
