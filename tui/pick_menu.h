// The one menu and list dialog, and the Yes/No question built on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/keys.h"
#include "tui/menu_item.h"

namespace festra {

// How many item rows a menu shows at most; 10 at start, set by dialogs.
extern std::uint8_t MenuMaxRows;

// Shows items 1..count of `items` in a box centred on `centreColumn` (0: 40)
// with its top on `topRow` (0: 6). `choice` is in/out (the item under the bar),
// `key` gets Enter or Esc (or, in field mode when the menu did not open, the
// key read). With `centreItems` the slots' texts are replaced by centred ones.
void PickMenu(std::string_view title, std::string_view footer, MenuItems& items, int count,
              bool centreItems, std::uint16_t& choice, KeyCode& key, int centreColumn = 0,
              int topRow = 0, bool fieldMode = false);

// "Yes" / "No" under `prompt`; Esc answers `defaultYes`.
bool AskYesNo(std::string_view prompt, bool defaultYes);

}  // namespace festra
