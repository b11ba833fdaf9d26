#include "holidays/dialogs/holiday_sort_menu.h"

#include "core/keys.h"
#include "tui/colour_scheme.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "tui/screen_guard.h"
#include "util/memory.h"

namespace festra {

void SortHolidayList(HolidayList& list, std::uint8_t method) {
  const ScreenGuard guard;
  DrawBox(27, 6, 52, 8, ColourScheme.TitleFrame, 0, true);
  const auto attr = static_cast<std::uint8_t>(ColourScheme.DialogText | BlinkAttribute);
  if (method == SortByName || method == SortByDate)
    WriteAt(30, 7, 20, "Sorting Please Wait!", attr);
  else
    WriteAt(29, 7, 22, "Unsorting Please Wait!", attr);
  PresentScreen();
  OrderHolidayList(list, method);
}

void SortHolidaysMenu(HolidayList& list, std::uint8_t& sortMethod) {
  MenuItems items;
  if (!Reserve(items, 3)) {
    ShowMessage("Unable to get enough memory for sort menu!");
    return;
  }
  items[0].SetText("No Sort");
  items[1].SetText("Sort By Name");
  items[2].SetText("Sort By Date");
  std::uint16_t choice = 0;
  const KeyCode key =
      PickMenu(items, 3, choice, {.Title = "Select Method To Sort", .CentreItems = true});
  items.clear();
  if (key != KeyEnter || choice < 1 || choice > 3) return;
  sortMethod = static_cast<std::uint8_t>(choice - 1);
  SortHolidayList(list, sortMethod);
}

}  // namespace festra
