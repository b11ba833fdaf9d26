#pragma once

namespace festra {

// The main menu's "Set Default Printer" (stand-alone set-up).
void PrinterSetupDialog();

}  // namespace festra
