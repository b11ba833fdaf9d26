// The run-wide state of the helpers: today's date and the reservation hook.
#pragma once

namespace festra {

// Puts the state back to how a run starts: Today the default date, no
// reservation failure waiting.
void ResetUtilState();

}  // namespace festra
