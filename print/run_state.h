// The run-wide state of printing: the printer settings and codes in use.
#pragma once

namespace festra {

// Puts the state back to how a run starts: the settings and codes as they are
// before Printer.Dft and Printer.Cde are first read.
void ResetPrintState();

}  // namespace festra
