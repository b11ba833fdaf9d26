#include "print/dialogs/port_value_menus.h"

#include <initializer_list>

#include "print/dialogs/printer_form.h"
#include "print/printer_files.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "util/memory.h"

namespace festra {

namespace {

// `offset` is what the stored value adds to the item number (-1 for the port).
void SelectValue(const char* title, const char* noMemory, std::initializer_list<std::string> texts,
                 int offset, std::uint8_t& value, KeyCode& key) {
  MenuItems items;
  if (!Reserve(items, texts.size())) {
    ShowMessage(noMemory);
    return;
  }
  int i = 0;
  for (const auto& text : texts) items[i++].SetText(text);
  std::uint16_t choice = static_cast<std::uint16_t>(value - offset);
  key = PickMenu(items, static_cast<int>(texts.size()), choice,
                 {.Title = title, .CentreItems = true, .TopRow = 5, .FieldMode = true});
  if (key == KeyEnter) value = static_cast<std::uint8_t>(choice + offset);
}

}  // namespace

void SelectPort(std::uint8_t& value, KeyCode& key) {
  SelectValue("Select Port", "Unable to allocate enough memory for port menu!",
              {PortName(0), PortName(1), PortName(2), PortName(3), PortName(4), PortName(5),
               PortName(6), PortName(7)},
              -1, value, key);
}

void SelectBaudRate(std::uint8_t& value, KeyCode& key) {
  SelectValue("Select Baud Rate", "Unable to allocate enough memory for Baud menu!",
              {BaudRateText(1), BaudRateText(2), BaudRateText(3), BaudRateText(4), BaudRateText(5),
               BaudRateText(6), BaudRateText(7), BaudRateText(8)},
              0, value, key);
}

void SelectParity(std::uint8_t& value, KeyCode& key) {
  SelectValue("Select Parity", "Unable to allocate enough memory for Parity menu!",
              {ParityText(1), ParityText(2), ParityText(3)}, 0, value, key);
}

void SelectDataBits(std::uint8_t& value, KeyCode& key) {
  SelectValue("Select Data Bits", "Unable to allocate enough memory for DataBits menu!",
              {DataBitsText(1), DataBitsText(2), DataBitsText(3), DataBitsText(4)}, 0, value, key);
}

void SelectStopBits(std::uint8_t& value, KeyCode& key) {
  SelectValue("Select Stop Bits", "Unable to allocate enough memory for StopBits menu!",
              {StopBitsText(1), StopBitsText(2)}, 0, value, key);
}

}  // namespace festra
