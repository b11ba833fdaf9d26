#include "swap/swap_screens_editor.h"

#include <string>

#include "swap/swap_edit_box.h"
#include "swap/swap_field_cleanup.h"
#include "swap/swap_file.h"
#include "tui/colour_scheme.h"
#include "tui/line_editor.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {

namespace {

constexpr int ListItemCount = SwapScreenCount + 2;
constexpr int ListOkItem = SwapScreenCount + 2;

void FillListItems(MenuItems& items, const TargetFileRecord& t) {
  for (int i = 1; i <= SwapScreenCount; ++i) {
    items[i - 1].SetText(std::to_string(i) + ". " + t.SwapScreens[i - 1]);
  }
  items[SwapScreenCount].SetText(Replicate('\xC4', 26));
  items[SwapScreenCount + 1].SetText(CenterText("OK", 26));
}

void EditSwapScreenName(std::string& name) {
  ScreenSave saved;
  SaveScreen(saved);
  const int col = DrawSwapEditBox(22, "Enter Swap Screen Name");
  KeyCode key = 0;
  EditField(&name, col, 8, static_cast<int>(SwapScreenNameMax), true, {}, {},
            ColourScheme.InputField, key);
  name = CleanSwapScreenName(name);
  RestoreScreen(saved);
}

}  // namespace

void EditSwapScreens(SwapDatabase& db, int n) {
  MenuItems items;
  if (!Reserve(items, ListItemCount)) {
    ShowMessage("Unable to get enough memory for swap screen name menu!");
    return;
  }
  TargetFileRecord& t = db.Target(n);
  std::uint16_t choice = 0;
  for (;;) {
    FillListItems(items, t);
    KeyCode key = 0;
    PickMenu("Target File #" + std::to_string(n), "<ESC> to Exit or select OK", items,
             ListItemCount, false, choice, key, 0, 0, false);
    if (key == KeyEsc) break;
    if (key != KeyEnter) continue;
    if (choice >= 1 && choice <= SwapScreenCount) {
      EditSwapScreenName(t.SwapScreens[choice - 1]);
    } else if (choice == ListOkItem) {
      break;
    }
  }
  CompactSwapScreens(db, n);
}

}  // namespace festra
