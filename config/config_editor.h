#pragma once

namespace festra {

// The main menu's "Configure Festra!".
void EditConfiguration();

}  // namespace festra
