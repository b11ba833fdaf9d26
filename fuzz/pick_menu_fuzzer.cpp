// Terminal input bytes through the key decoder and the scripted terminal into
// a pick menu laid out as the program's dialogs lay theirs out.
// Input: count (0: one item per text), flags (bit 0 centred items, bit 1 field
// mode, bit 2 colour, bits 3-4 the placement, bits 5-6 the rows shown), the
// first choice, a 16-bit length and that many bytes of terminal input, then the
// item texts, one per line (LF).
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tui/pick_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  InputReader in({data, size});
  const std::uint8_t countByte = in.Byte();
  const std::uint8_t flags = in.Byte();
  const std::uint8_t firstChoice = in.Byte();
  const auto keys = in.Block();
  const auto texts = in.Rest();

  MenuItems items;
  std::string text;
  for (std::size_t i = 0; i <= texts.size() && items.size() < 255; ++i) {
    if (i == texts.size() || texts[i] == '\n') {
      items.emplace_back().SetText(text);
      text.clear();
    } else {
      text += static_cast<char>(texts[i]);
    }
  }
  const int count =
      countByte == 0 ? static_cast<int>(items.size()) : std::min<int>(countByte, items.size());
  // The placements and row counts the dialogs use.
  static constexpr int Centres[] = {0, 40, 0, 0};
  static constexpr int Tops[] = {0, 0, 5, 6};
  static constexpr std::uint8_t Rows[] = {10, 12, 13, 10};
  const int place = (flags >> 3) & 3;

  testing::ResetUserInterface(flags & 4);
  testing::ScriptedTerminal term(flags & 4);
  MenuMaxRows = Rows[(flags >> 5) & 3];
  ScriptTerminalBytes(term, keys);
  std::uint16_t choice = firstChoice <= count ? firstChoice : 0;
  KeyCode key = 0;
  bool returned = false;
  RunDialog([&] {
    key = PickMenu(items, count, choice,
                   {.Title = "Fuzzed Menu",
                    .Footer = "<ESC> to Exit or select OK",
                    .CentreItems = (flags & 1) != 0,
                    .CentreColumn = Centres[place],
                    .TopRow = Tops[place],
                    .FieldMode = (flags & 2) != 0});
    returned = true;
  });
  if (returned && key == KeyEnter)
    Check(choice >= 1 && choice <= count, "Enter chose no item of the menu");
  return 0;
}
