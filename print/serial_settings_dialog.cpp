#include "print/serial_settings_dialog.h"

namespace festra {

void SerialSettingsDialog() {}

}  // namespace festra
