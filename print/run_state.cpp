#include "print/run_state.h"

#include "print/printer_files.h"

namespace festra {

void ResetPrintState() {
  CurrentPrinterSettings = PrinterSettings{};
  CurrentPrinterCodes = PrinterCodes{};
  PrinterCodeBuffer = {};
}

}  // namespace festra
