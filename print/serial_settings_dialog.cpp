#include "print/serial_settings_dialog.h"

#include "print/port_value_menus.h"
#include "print/printer_files.h"
#include "print/printer_form.h"
#include "tui/colour_scheme.h"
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
    ShowSerialSetting(field, ColourScheme.InputField | 0x80);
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
    switch (key) {
      case KeyUp:
        field = field == 1 ? 4 : field - 1;
        break;
      case KeyDown:
      case KeyEnter:
        field = field == 4 ? 1 : field + 1;
        break;
      case KeyCtrlEnter:
      case KeyEsc:
        done = true;
        break;
      default:
        break;
    }
  }
  RestoreWindow(save);
}

}  // namespace festra
