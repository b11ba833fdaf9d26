#include "print/dialogs/serial_settings_dialog.h"

#include "print/dialogs/port_value_menus.h"
#include "print/dialogs/printer_form.h"
#include "print/printer_files.h"
#include "tui/colour_scheme.h"
#include "tui/form_field_cycle.h"
#include "tui/window_file.h"

namespace festra {

void SerialSettingsDialog() {
  WindowSaveArea save{};
  OpenWindow(SerialWindowNumber, PrinterWindowFile, save);
  PrinterSettings& s = CurrentPrinterSettings;
  ApplySerialDefaults(s);
  ShowSerialSetting(0, ColourScheme.FormValue);

  int field = 1;
  KeyCode key = 0;
  for (bool done = false; !done;) {
    ShowSerialSetting(field, ColourScheme.InputField | BlinkAttribute);
    switch (field) {
      case 1:
        SelectBaudRate(s.BaudRate, key);
        break;
      case 2:
        SelectParity(s.Parity, key);
        break;
      case 3:
        SelectDataBits(s.DataBits, key);
        break;
      default:
        SelectStopBits(s.StopBits, key);
        break;
    }
    ShowSerialSetting(field, ColourScheme.FormValue);
    field = NextFormField(field, 4, key);
    done = key == KeyCtrlEnter || key == KeyEsc;
  }
  RestoreWindow(save);
}

}  // namespace festra
