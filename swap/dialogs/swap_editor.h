// "Swap Database Options": the twenty target files, each target's settings,
// and the question before anything is written to FESTRA.SWP.
#pragma once

#include "swap/swap_record.h"

namespace festra {

// The main menu's "Swap Database Options". Edits a working copy of FESTRA.SWP
// and writes it only after OK and a confirming answer.
void EditSwapDatabase();

// The settings menu of target file n (1 to 20). Choosing any setting row sets
// `changed`, whether or not the value then changes.
void EditTargetFile(SwapDatabase& db, int n, bool& changed);

// Edits or toggles setting `row` (1 to 7) of target file n.
void EditTargetRow(SwapDatabase& db, int n, int row);

}  // namespace festra
