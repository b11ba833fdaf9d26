// The list of the 100 swap screens of one target file.
#pragma once

#include "swap/swap_record.h"

namespace festra {

// Lists the swap screens of target file n (1 to 20) for editing by name; on
// leaving, the named slots close up in their order.
void EditSwapScreens(SwapDatabase& db, int n);

}  // namespace festra
