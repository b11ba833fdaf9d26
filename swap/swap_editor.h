#pragma once

namespace festra {

// The main menu's "Swap Database Options".
void EditSwapDatabase();

}  // namespace festra
