// The values the printer dialogs write into the two forms of fPrint.WIN.
#pragma once

#include <cstdint>
#include <string>

#include "print/printer_form_layout.h"
#include "tui/window_file.h"

namespace festra {

// The screen under the printer form, shared by the set-up and the dialog before printing.
extern WindowSaveArea PrinterWindowSave;

// The texts of the serial values (1-based as stored); empty when not set.
std::string BaudRateText(std::uint8_t value);
std::string ParityText(std::uint8_t value);
std::string DataBitsText(std::uint8_t value);
std::string StopBitsText(std::uint8_t value);

// Writes value `number` (1..4; 0 = all four) of the printer form in `attr`.
void ShowPrinterSetting(int number, std::uint8_t attr);
// Writes value `number` (1..4; 0 = the port name and all four) of the serial form.
void ShowSerialSetting(int number, std::uint8_t attr);

}  // namespace festra
