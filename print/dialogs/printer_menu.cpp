#include "print/dialogs/printer_menu.h"

#include <algorithm>

#include "print/dialogs/printer_file_reports.h"
#include "tui/messages.h"
#include "util/memory.h"

namespace festra {

bool BuildPrinterMenu(PrinterMenu& menu) {
  menu = PrinterMenu{};
  if (!CheckPrinterFiles()) return false;
  if (!ReadPrinterNames(menu.Names)) return false;
  const int count = std::min(menu.Names.Count, PrinterMenuMax);
  if (!Reserve(menu.Items, static_cast<std::size_t>(count))) {
    menu = PrinterMenu{};
    ShowMessage("Unable to get enough memory for printer menu.");
    return false;
  }
  menu.Count = count;
  for (int i = 1; i <= count; ++i) {
    const PrinterNameRecord record = menu.Names.Record(i);
    menu.Items[i - 1].SetText(record.Name);
    // When several names share the record, the last one is the choice.
    if (record.CodeRecord == CurrentPrinterSettings.CodeRecord) {
      menu.Choice = static_cast<std::uint16_t>(i);
    }
  }
  return true;
}

}  // namespace festra
