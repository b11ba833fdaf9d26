// The dialog before every print job: "Edit Options" (F1), "Cancel" (Esc) or
// "Begin Printing" (Enter).
#pragma once

namespace festra {

// Loads Printer.Dft and shows the printer form; true when printing is to begin,
// with CurrentPrinterSettings and CurrentPrinterCodes ready for the job.
bool PrintOptionsDialog();

}  // namespace festra
