#include "util/run_state.h"

#include "util/date.h"
#include "util/memory.h"

namespace festra {

void ResetUtilState() {
  Today = DateRecord{};
  ClearAllocationFailure();
}

}  // namespace festra
