// The one menu and list dialog, and the Yes/No question built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/keys.h"
#include "core/menu_item.h"

namespace festra {

// How many item rows a menu shows at most; 10 at start, set by dialogs.
extern std::uint8_t MenuMaxRows;

struct PickMenuOptions {
  std::string_view Title = {};
  std::string_view Footer = {};  // empty: no footer line
  // The slots' texts are replaced by ones centred in the menu's width.
  bool CentreItems = false;
  int CentreColumn = 0;  // 0: column 40
  int TopRow = 0;        // 0: row 6
  // A form field: the menu opens only on Enter or a click on a blinking cell;
  // any other key is given back at once.
  bool FieldMode = false;
  // A key that acts on the item under the bar and leaves the menu open (F3
  // shows a holiday's screen); the action puts back what it draws over.
  KeyCode ActionKey = 0;
  std::function<void(int item)> Action = {};
};

// The most items a menu takes: as many as its choice can count.
constexpr int PickMenuMaxItems = 65535;

// Shows items 1..count of `items` in a box (count at most the array's size
// and PickMenuMaxItems). `choice` is in/out (the item under
// the bar). Gives Enter or Esc (or, in field mode when the menu did not open,
// the key read).
[[nodiscard]] KeyCode PickMenu(MenuItems& items, int count, std::uint16_t& choice,
                               const PickMenuOptions& options);

// "Yes" / "No" under `prompt`; Esc answers `defaultYes`.
[[nodiscard]] bool AskYesNo(std::string_view prompt, bool defaultYes);

}  // namespace festra
