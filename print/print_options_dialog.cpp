#include "print/print_options_dialog.h"

namespace festra {

bool PrintOptionsDialog() {
  return false;
}

}  // namespace festra
