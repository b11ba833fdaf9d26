// The serial form: baud rate, parity, data bits and stop bits of a COM port.
#pragma once

namespace festra {

// Works on CurrentPrinterSettings; values chosen are kept at once.
void SerialSettingsDialog();

}  // namespace festra
