// A pick list of 25 items on the real terminal, for the benchmark: the main
// menu has too few items to scroll. The bar starts on item 10, the last of the
// ten rows shown, so the first Down scrolls the list by one line.
#include <cstdio>
#include <string>

#include "core/menu_item.h"
#include "platform/terminal/real_terminal.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "util/memory.h"

int main() {
  festra::RealTerminal terminal;
  std::string error;
  if (!terminal.Open(error)) {
    std::fprintf(stderr, "festra_bench_probe: %s\n", error.c_str());
    return 1;
  }
  festra::SetTerminal(&terminal);
  festra::InitScreen();
  festra::InitInput();
  festra::SetMessageColours();
  if (festra::ColourDisplay) festra::ApplyColourValues();
  festra::FillArea(1, 1, festra::ScreenCols, festra::ScreenRows, 0xB0, 0x07);

  festra::MenuItems items;
  if (!festra::Reserve(items, 25)) return 1;
  for (int n = 1; n <= 25; ++n) {
    char text[16];
    std::snprintf(text, sizeof text, "Item %02d", n);
    items[n - 1].SetText(text);
  }
  festra::MenuMaxRows = 10;
  std::uint16_t choice = 10;
  (void)festra::PickMenu(items, 25, choice, {.Title = "Scroll probe"});
  terminal.Close();
  return 0;
}
