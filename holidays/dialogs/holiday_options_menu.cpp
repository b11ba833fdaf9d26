#include "holidays/dialogs/holiday_options_menu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/keys.h"
#include "holidays/dialogs/extension_change.h"
#include "holidays/dialogs/holiday_add.h"
#include "holidays/dialogs/holiday_delete.h"
#include "holidays/dialogs/holiday_editor.h"
#include "holidays/dialogs/holiday_load.h"
#include "holidays/dialogs/holiday_sort_menu.h"
#include "holidays/dialogs/printed_holiday_list.h"
#include "holidays/holiday_file.h"
#include "holidays/holiday_list.h"
#include "screens/dialogs/screen_preview.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/shared_file_messages.h"
#include "util/memory.h"

namespace festra {

namespace {

constexpr int OptionItems = 9;
constexpr std::uint16_t ExitItem = 9;

enum OptionItem : std::uint16_t {
  AddItem = 1,
  EditItem = 2,
  DeleteItem = 3,
  SortItem = 4,
  ListItem = 5,
  ExtensionItem = 6,
  PrintItem = 7,
};

void SetOptionTexts(MenuItems& items) {
  items[0].SetText("Add New Holiday        ");
  items[1].SetText("Edit Holiday           ");
  items[2].SetText("Delete Holiday         ");
  items[3].SetText("Sort Holidays          ");
  items[4].SetText("List Holidays          ");
  items[5].SetText("Global Extension Change");
  items[6].SetText("Print Holidays         ");
  items[7].SetText(std::string(23, '\xC4'));
  items[8].SetText("         EXIT          ");
}

// The menu's state while it is open: FESTRA.DAT loaded, its list in the order
// last chosen, and the one choice its three pick lists share.
class HolidayOptions {
 public:
  bool Build() { return BuildHolidayList(array_, list_); }

  // After every change of FESTRA.DAT: everything again from the file, in the
  // order the sysop chose. False when the file can no longer be read. A
  // rewrite that found the file changed by another program wrote nothing:
  // the user hears of it first.
  bool Rebuild() {
    if (array_.FileChanged) ShowFileChanged(HolidayFileName);
    array_.Clear();
    list_.clear();
    if (!BuildHolidayList(array_, list_)) return false;
    SortHolidayList(list_, sortMethod_);
    return true;
  }

  // One of the three pick lists on the holiday list; true on Enter, with the
  // picked line in the shared choice.
  bool PickHoliday(std::string_view title) {
    // Every line, however many: 1,023 records and the Friday-the-13th lines.
    const int lines = static_cast<int>(list_.size());
    const KeyCode key = PickMenu(list_, lines, pick_,
                                 {.Title = title,
                                  .Footer = "ESCape Cancels!",
                                  .ActionKey = KeyF3,
                                  .Action = [this](int line) { ShowLineScreen(line); }});
    return key == KeyEnter && pick_ >= 1 && pick_ <= list_.size();
  }

  // F3: the screen of the holiday on that line, as callers see it.
  void ShowLineScreen(int line) const {
    ShowScreenFile(array_.Record(LineRecordNumber(list_[line - 1])).ScreenFileName);
  }

  std::int32_t PickedRecord() const { return LineRecordNumber(list_[pick_ - 1]); }

  // Runs the item; false when the menu has to close (a failed rebuild).
  bool Run(std::uint16_t item) {
    switch (item) {
      case AddItem:
        if (AddHoliday(&array_)) return Rebuild();
        return true;
      case EditItem:
        if (!PickHoliday("Select Holiday To Edit")) return true;
        EditHoliday(array_, list_, PickedRecord(), pick_);
        return Rebuild();
      case DeleteItem:
        if (!PickHoliday("Select Holiday To Delete")) return true;
        if (DeleteHoliday(array_, PickedRecord())) return Rebuild();
        return true;
      case SortItem:
        SortHolidaysMenu(list_, sortMethod_);
        return true;
      case ListItem:
        PickHoliday("Holiday List");
        return true;
      case ExtensionItem:
        ChangeExtensions(array_);
        return array_.FileChanged ? Rebuild() : true;
      case PrintItem:
        PrintHolidayList(array_, list_);
        return true;
      default:
        return true;
    }
  }

 private:
  HolidayArray array_;
  HolidayList list_;
  std::uint8_t sortMethod_ = SortNone;
  std::uint16_t pick_ = 0;
};

}  // namespace

void HolidayOptionsMenu() {
  // A second festra in this menu would undo this one's changes.
  FileLock lock;
  if (!LockForDialog(lock, HolidayFileName)) return;
  HolidayOptions options;
  if (!options.Build()) return;
  MenuMaxRows = 10;
  MenuItems items;
  if (!Reserve(items, OptionItems)) {
    ShowMessage("Not enough memory for holiday option menu!");
    return;
  }
  SetOptionTexts(items);
  std::uint16_t choice = 0;
  for (;;) {
    const KeyCode key = PickMenu(items, OptionItems, choice, {.Title = "Holiday Database"});
    if (key == KeyEsc || choice == ExitItem) return;
    if (key == KeyEnter && !options.Run(choice)) return;
  }
}

}  // namespace festra
