// "Select A Printer": one item per record of Printer.Nme, in file order.
#pragma once

#include <cstdint>

#include "core/menu_item.h"
#include "print/printer_files.h"

namespace festra {

// A menu lists at most this many printers; further records of Printer.Nme are
// left out.
constexpr int PrinterMenuMax = 255;

struct PrinterMenu {
  MenuItems Items;
  int Count = 0;
  PrinterNameList Names;
  std::uint16_t Choice = 0;  // the printer of the settings' code record; 0 when none
};

// False, with nothing kept, after telling the user why.
[[nodiscard]] bool BuildPrinterMenu(PrinterMenu& menu);

}  // namespace festra
