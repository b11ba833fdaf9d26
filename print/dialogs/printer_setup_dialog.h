// "Set Default Printer": the printer, extended lines, lines per page and port,
// in the printer form of fPrint.WIN.
#pragma once

#include "core/keys.h"

namespace festra {

// Stand-alone (from the main menu) it loads Printer.Dft, shows the form and
// saves accepted changes; from the dialog before printing (the form already
// shown) changes hold for the coming job only. `key` gets Ctrl-Enter or Esc.
// False when the printer list could not be built and the dialog did not run
// (the user has been told why; `key` is left as it was).
bool PrinterSetupDialog(KeyCode& key, bool standAlone);

// The main menu's entry: the stand-alone set-up.
void PrinterSetupDialog();

}  // namespace festra
