#include "print/printer_setup_dialog.h"

namespace festra {

void PrinterSetupDialog() {}

}  // namespace festra
