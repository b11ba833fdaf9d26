#include "swap/dialogs/swap_screens_editor.h"

#include <string>

#include "swap/swap_field_cleanup.h"
#include "swap/swap_file.h"
#include "tui/menu_exit_rows.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/prompt_box.h"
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
  SetMenuExitRows(items, SwapScreenCount, 26, {"OK"});
}

void EditSwapScreenName(std::string& name) {
  PromptBox box("Enter Swap Screen Name", 22);
  box.Edit(&name, static_cast<int>(SwapScreenNameMax), true);
  name = CleanSwapScreenName(name);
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
    const KeyCode key = PickMenu(
        items, ListItemCount, choice,
        {.Title = "Target File #" + std::to_string(n), .Footer = "<ESC> to Exit or select OK"});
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
