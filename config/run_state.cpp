#include "config/run_state.h"

#include "config/config_file.h"

namespace festra {

void ResetConfigState() {
  Config = ConfigRecord{};
}

}  // namespace festra
