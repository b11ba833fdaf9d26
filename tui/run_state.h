// The run-wide state of the text user interface: the screen and cursor, the
// colour scheme, the menus' row count and the input layer.
#pragma once

namespace festra {

// Puts the state back to how a run starts: a blank screen, the hidden cursor,
// a monochrome display and scheme, MenuMaxRows 10, no input pending and no
// mouse (InitInput looks for one).
void ResetTuiState();

}  // namespace festra
