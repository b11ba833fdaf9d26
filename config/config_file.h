#pragma once

namespace festra {

// Loads FESTRA.INI at start-up, creating it with its defaults when missing.
void LoadConfig();

}  // namespace festra
