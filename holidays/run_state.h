// The run-wide state of the holiday database: the pair counter of the table
// holidays and where their dates come from.
#pragma once

namespace festra {

// Puts the state back to how a run starts: TableCounter 0, the moveable
// feasts computed.
void ResetHolidaysState();

}  // namespace festra
