#include "swap/swap_editor.h"

namespace festra {

void EditSwapDatabase() {}

}  // namespace festra
