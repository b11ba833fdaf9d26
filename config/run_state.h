// The run-wide state of the configuration: the record loaded from FESTRA.INI.
#pragma once

namespace festra {

// Puts the state back to how a run starts: a zero configuration record.
void ResetConfigState();

}  // namespace festra
