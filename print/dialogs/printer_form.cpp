#include "print/dialogs/printer_form.h"

#include "print/printer_files.h"
#include "tui/colour_scheme.h"
#include "tui/screen.h"
#include "util/num2str.h"

namespace festra {

WindowSaveArea PrinterWindowSave{};

namespace {

std::string Pick(std::uint8_t value, std::initializer_list<const char*> texts) {
  if (value < 1 || value > texts.size()) return "";
  return texts.begin()[value - 1];
}

std::string PrinterSettingText(int number) {
  const PrinterSettings& s = CurrentPrinterSettings;
  switch (number) {
    case 1:
      return s.Name;
    case 2:
      return s.ExtendedLines != 0 ? "Yes" : "No";
    case 3:
      return Num2Str<DataUInt8>(s.LinesPerPage);
    default:
      return PortName(s.Port);
  }
}

std::string SerialSettingText(int number) {
  const PrinterSettings& s = CurrentPrinterSettings;
  switch (number) {
    case 0:
      return PortName(s.Port);
    case 1:
      return BaudRateText(s.BaudRate);
    case 2:
      return ParityText(s.Parity);
    case 3:
      return DataBitsText(s.DataBits);
    default:
      return StopBitsText(s.StopBits);
  }
}

}  // namespace

std::string BaudRateText(std::uint8_t value) {
  return Pick(value, {"110", "150", "300", "600", "1200", "2400", "4800", "9600"});
}
std::string ParityText(std::uint8_t value) {
  return Pick(value, {"None", "Odd", "Even"});
}
std::string DataBitsText(std::uint8_t value) {
  return Pick(value, {"5 Bits", "6 Bits", "7 Bits", "8 Bits"});
}
std::string StopBitsText(std::uint8_t value) {
  return Pick(value, {"One", "Two"});
}

void ShowPrinterSetting(int number, std::uint8_t attr) {
  for (int n = 1; n <= 4; ++n) {
    if (number != 0 && number != n) continue;
    WriteAt(PrinterValueCol, PrinterValueRow[n], PrinterValueWidth[n], PrinterSettingText(n), attr);
    // The hidden cursor rests on the value waiting for its key.
    if ((attr & BlinkAttribute) != 0) SetCursorPos(PrinterValueCol, PrinterValueRow[n]);
  }
}

void ShowSerialSetting(int number, std::uint8_t attr) {
  for (int n = 0; n <= 4; ++n) {
    if (number != 0 && number != n) continue;
    // The port name is a label of the form, not a value to edit.
    const std::uint8_t a = n == 0 ? ColourScheme.DialogText : attr;
    WriteAt(SerialValueCol[n], SerialValueRow[n], SerialValueWidth[n], SerialSettingText(n), a);
    if ((a & BlinkAttribute) != 0) SetCursorPos(SerialValueCol[n], SerialValueRow[n]);
  }
}

}  // namespace festra
