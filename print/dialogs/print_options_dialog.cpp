#include "print/dialogs/print_options_dialog.h"

#include "print/dialogs/printer_file_reports.h"
#include "print/dialogs/printer_form.h"
#include "print/dialogs/printer_setup_dialog.h"
#include "print/printer_files.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/key_help.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "util/strings.h"

namespace festra {

namespace {

void ShowOptionsKeyHelp() {
  ClearKeyHelp(5, 15, 69, 2);
  ShowKeyHelp({
      {.Col = 24, .Row = 15, .Key = "<F1>", .Text = "Edit Options"},
      {.Col = 44, .Row = 15, .Key = "<ESC>", .Text = "Cancel"},
      {.Col = 29, .Row = 16, .Key = "<ENTER>", .Text = "Begin Printing", .BlinkKey = true},
  });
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
