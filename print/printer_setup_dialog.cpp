#include "print/printer_setup_dialog.h"

namespace festra {

void PrinterSetupDialog(KeyCode& key, bool) {
  key = KeyEsc;
}

void PrinterSetupDialog() {
  KeyCode key = 0;
  PrinterSetupDialog(key, true);
}

}  // namespace festra
