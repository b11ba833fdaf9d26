#include "print/dialogs/printer_setup_dialog.h"

#include "print/dialogs/port_value_menus.h"
#include "print/dialogs/printer_file_reports.h"
#include "print/dialogs/printer_form.h"
#include "print/dialogs/printer_menu.h"
#include "print/dialogs/serial_settings_dialog.h"
#include "print/printer_files.h"
#include "tui/colour_scheme.h"
#include "tui/form_field_cycle.h"
#include "tui/input.h"
#include "tui/key_help.h"
#include "tui/line_editor.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "tui/shared_file_messages.h"

namespace festra {

namespace {

enum Field { FieldPrinter = 1, FieldExtendedLines, FieldLinesPerPage, FieldPort };

// The field waiting for its key blinks.
std::uint8_t WaitingField() {
  return static_cast<std::uint8_t>(ColourScheme.InputField | BlinkAttribute);
}

void ShowSetupKeyHelp() {
  ClearKeyHelp(5, 15, 69, 2);
  ShowKeyHelp({
      {.Col = 34, .Row = 15, .Key = "<ESC>", .Text = "Abort"},
      {.Col = 26, .Row = 16, .Key = "<CTRL-ENTER>", .Text = "Accept Changes"},
  });
}

void ToggleBorder() {
  ToggleFrame(PrinterFormX1, PrinterFormY1, PrinterFormX2, PrinterFormY2);
}

void EditPrinter(PrinterMenu& menu, KeyCode& key) {
  const std::uint16_t previous = menu.Choice;
  ShowPrinterSetting(FieldPrinter, WaitingField());
  key = PickMenu(menu.Items, menu.Count, menu.Choice,
                 {.Title = "Select A Printer", .FieldMode = true});
  if (key != KeyEnter || menu.Choice == previous) return;
  const PrinterNameRecord chosen = menu.Names.Record(menu.Choice);
  CurrentPrinterSettings.Name = chosen.Name;
  CurrentPrinterSettings.CodeRecord = chosen.CodeRecord;
  LoadPrinterCodes();
  CurrentPrinterSettings.ExtendedLines = PrinterCodeBuffer[51];
  ShowPrinterSetting(FieldExtendedLines, ColourScheme.FormValue);
}

void EditExtendedLines(KeyCode& key) {
  ShowPrinterSetting(FieldExtendedLines, WaitingField());
  key = GetKey();
  if (key == KeyEnter) {
    CurrentPrinterSettings.ExtendedLines =
        AskYesNo("Use Extended Ascii Lines?", CurrentPrinterSettings.ExtendedLines != 0) ? 1 : 0;
  }
}

void EditLinesPerPage(KeyCode& key) {
  key = EditField(&CurrentPrinterSettings.LinesPerPage,
                  {.Col = PrinterValueCol,
                   .Row = PrinterValueRow[FieldLinesPerPage],
                   .Width = PrinterValueWidth[FieldLinesPerPage],
                   .ExitScans = ByteSet{0x48, 0x50},
                   .ExitChars = ByteSet{0x0A},
                   .Attr = ColourScheme.InputField});
}

void EditPort(KeyCode& key) {
  PrinterSettings& s = CurrentPrinterSettings;
  ShowPrinterSetting(FieldPort, WaitingField());
  SelectPort(s.Port, key);
  ShowPrinterSetting(FieldPort, ColourScheme.FormValue);
  if (IsComPort(s.Port)) {
    if (key == KeyEnter) {
      ToggleBorder();
      SerialSettingsDialog();
      ToggleBorder();
    }
  } else {
    s.BaudRate = s.Parity = s.DataBits = s.StopBits = 0;
  }
}

}  // namespace

bool PrinterSetupDialog(KeyCode& key, bool standAlone) {
  // The stand-alone set-up saves Printer.Dft: a second festra in it would
  // overwrite this one's choice.
  FileLock lock;
  if (standAlone) {
    LoadPrinterSettings();
    if (!LockForDialog(lock, PrinterDefaultsFile)) return false;
    OpenWindow(PrinterWindowNumber, PrinterWindowFile, PrinterWindowSave);
    ShowPrinterSetting(0, ColourScheme.FormValue);
  }
  PrinterMenu menu;
  if (!BuildPrinterMenu(menu)) {
    if (standAlone) RestoreWindow(PrinterWindowSave);
    return false;
  }
  PrinterSettings kept = CurrentPrinterSettings;
  ShowSetupKeyHelp();
  ToggleBorder();

  int field = FieldPrinter;
  for (bool done = false; !done;) {
    switch (field) {
      case FieldPrinter:
        EditPrinter(menu, key);
        break;
      case FieldExtendedLines:
        EditExtendedLines(key);
        break;
      case FieldLinesPerPage:
        EditLinesPerPage(key);
        break;
      default:
        EditPort(key);
        break;
    }
    ShowPrinterSetting(field, ColourScheme.FormValue);
    field = NextFormField(field, FieldPort, key);
    switch (key) {
      case KeyCtrlEnter:
        if (standAlone && SavePrinterSettings() == SaveOutcome::Changed) {
          // Another program's change wins; the set-up goes on with it.
          ShowFileChanged(PrinterDefaultsFile);
          LoadPrinterSettings();
          kept = CurrentPrinterSettings;
          ShowPrinterSetting(0, ColourScheme.FormValue);
          field = FieldPrinter;
          break;
        }
        done = true;
        break;
      case KeyEsc:
        CurrentPrinterSettings = kept;
        ShowPrinterSetting(0, ColourScheme.FormValue);
        done = true;
        break;
      default:
        break;
    }
  }

  menu = PrinterMenu{};
  ToggleBorder();
  if (standAlone) RestoreWindow(PrinterWindowSave);
  return true;
}

void PrinterSetupDialog() {
  KeyCode key = 0;
  PrinterSetupDialog(key, true);
}

}  // namespace festra
