// The two printer forms of fPrint.WIN: the printer form (window 0) and the
// serial form (window 1), and where their values go. The sample generator
// paints the forms to this layout; the dialogs write the values into it.
#pragma once

#include <cstdint>

namespace festra {

inline const char* const PrinterWindowFile = "fPrint";
constexpr std::uint8_t PrinterWindowNumber = 0;
constexpr std::uint8_t SerialWindowNumber = 1;

// The printer form's border, whose lines swap while the set-up runs.
constexpr int PrinterFormX1 = 4;
constexpr int PrinterFormY1 = 7;
constexpr int PrinterFormX2 = 74;
constexpr int PrinterFormY2 = 17;

// Where the printer form's values go: printer, extended lines, lines per page, port.
constexpr int PrinterValueCol = 23;
constexpr int PrinterValueRow[5] = {0, 10, 11, 12, 13};
constexpr int PrinterValueWidth[5] = {0, 40, 3, 2, 4};
// The serial form: port name, baud rate, parity, data bits, stop bits.
constexpr int SerialValueCol[5] = {48, 59, 59, 59, 59};
constexpr int SerialValueRow[5] = {7, 9, 10, 11, 12};
constexpr int SerialValueWidth[5] = {4, 5, 4, 6, 3};

}  // namespace festra
