// The run-wide state of every layer at once.
#pragma once

namespace festra {

// Puts every layer's state back to how a run starts; start-up begins here, so
// that a second run in one process starts as the first did.
void ResetRunState();

}  // namespace festra
