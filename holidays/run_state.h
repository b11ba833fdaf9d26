// The run-wide state of the holiday database: the pair counter of the table
// holidays.
#pragma once

namespace festra {

// Puts the state back to how a run starts: TableCounter 0.
void ResetHolidaysState();

}  // namespace festra
