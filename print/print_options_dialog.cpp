#include "print/print_options_dialog.h"

#include "print/printer_files.h"
#include "print/printer_form.h"
#include "print/printer_setup_dialog.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "util/strings.h"

namespace festra {

namespace {

void ShowOptionsKeyHelp() {
  const ColourSchemeEntries& c = ColourScheme;
  WriteAt(5, 15, 69, Replicate(' ', 69), c.KeyHelpText);
  WriteAt(5, 16, 69, Replicate(' ', 69), c.KeyHelpText);
  WriteAt(24, 15, 4, "<F1>", c.KeyHelpKey);
  WriteAt(44, 15, 5, "<ESC>", c.KeyHelpKey);
  WriteAt(29, 16, 7, "<ENTER>", c.KeyHelpKey | 0x80);
  WriteAt(29, 15, 12, "Edit Options", c.KeyHelpText);
  WriteAt(50, 15, 6, "Cancel", c.KeyHelpText);
  WriteAt(37, 16, 14, "Begin Printing", c.KeyHelpText);
}

bool NoPrinterName() {
  return Trim(CurrentPrinterSettings.Name).empty();
}

}  // namespace

bool PrintOptionsDialog() {
  LoadPrinterSettings();
  OpenWindow(PrinterWindowNumber, PrinterWindowFile, PrinterWindowSave);
  ShowPrinterSetting(0, ColourScheme.FormValue);
  bool result = false;
  for (bool done = false; !done;) {
    ShowOptionsKeyHelp();
    KeyCode key = NoPrinterName() ? KeyF1 : GetKey();
    switch (key) {
      case KeyF1: {
        const bool ran = PrinterSetupDialog(key, false);
        if (NoPrinterName() && !ran) {
          // Without a printer list the set-up cannot give a name: asking again
          // would only fail again.
          ShowMessage("No printer chosen. Unable to print!");
          done = true;
        } else if (NoPrinterName() && key == KeyEsc) {
          done = true;
        }
        break;
      }
      case KeyEnter:
        LoadPrinterCodes();
        result = true;
        done = true;
        break;
      case KeyEsc:
        done = true;
        break;
      default:
        break;
    }
  }
  RestoreWindow(PrinterWindowSave);
  return result;
}

}  // namespace festra
