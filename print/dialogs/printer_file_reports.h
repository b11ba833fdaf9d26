// The printer files as the dialogs read them: what went wrong is told in
// message boxes, in the order it happened.
#pragma once

#include "print/printer_files.h"

namespace festra {

// Rebuilds CurrentPrinterCodes (ReadPrinterCodes), then tells of a missing
// Printer.Cde or of each failed step.
void LoadPrinterCodes();
// True when both Printer.Nme and Printer.Cde exist; tells the user of each one missing.
[[nodiscard]] bool CheckPrinterFiles();
// The whole of Printer.Nme; false (nothing kept) after telling the user why.
[[nodiscard]] bool ReadPrinterNames(PrinterNameList& list);

}  // namespace festra
