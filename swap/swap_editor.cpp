#include "swap/swap_editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "swap/swap_edit_box.h"
#include "swap/swap_field_cleanup.h"
#include "swap/swap_file.h"
#include "swap/swap_screens_editor.h"
#include "tui/colour_scheme.h"
#include "tui/line_editor.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "util/memory.h"
#include "util/num2str.h"
#include "util/strings.h"

namespace festra {

namespace {

constexpr int TopItemCount = 23;
constexpr int TopCancelItem = 22;
constexpr int TopOkItem = 23;

constexpr int TargetItemCount = 9;
constexpr int TargetSettingRows = 7;
constexpr int TargetDoneItem = 9;

constexpr char BoxLine = '\xC4';

std::string TargetTitle(int n) {
  return "Target File #" + std::to_string(n);
}

void FillTopItems(MenuItems& items) {
  for (int n = 1; n <= TargetFileCount; ++n) items[n - 1].SetText(TargetTitle(n));
  items[20].SetText(Replicate(BoxLine, 21));
  items[21].SetText(CenterText("CANCEL", 15));
  items[22].SetText(CenterText("OK", 21));
}

void FillTargetItems(MenuItems& items, const TargetFileRecord& t) {
  items[0].SetText("Target File Name:    " + t.TargetName);
  items[1].SetText("Target File Path:    " + t.TargetPath);
  items[2].SetText("On/Off Switch:       " + OffOnText(t.OnOffSwitch));
  items[3].SetText("Flagged for Holiday: " + OffOnText(t.FlaggedForHoliday));
  items[4].SetText("Sequence Type:       " + SequenceTypeText(t.SequenceType));
  items[5].SetText("Last Copied:         " + Num2Str(&t.LastCopied, DataUInt8));
  items[6].SetText("Swap Screens:        (more)");
  std::size_t width = 0;
  for (int i = 0; i < TargetSettingRows; ++i) width = std::max(width, items[i].Text().size());
  items[7].SetText(Replicate(BoxLine, static_cast<int>(width)));
  items[8].SetText(CenterText("DONE", static_cast<int>(width)));
}

// A text setting typed in its box, then cleaned whatever key ended the edit.
template <class Clean>
void EditTextSetting(std::string& value, int boxWidth, std::string_view prompt, int fieldWidth,
                     Clean clean) {
  ScreenSave saved;
  SaveScreen(saved);
  const int col = DrawSwapEditBox(boxWidth, prompt);
  KeyCode key = 0;
  EditField(&value, col, 8, fieldWidth, true, {}, {}, ColourScheme.InputField, key);
  value = clean(value);
  RestoreScreen(saved);
}

// Asked again until the value is 1 to 20 or the edit ends with Esc; a refused
// value entered before Esc stays.
void EditLastCopied(std::uint8_t& value) {
  ScreenSave saved;
  SaveScreen(saved);
  const int col = DrawSwapEditBox(22, "Enter Last File Copied");
  for (;;) {
    KeyCode key = 0;
    EditField(&value, col, 8, 2, true, {}, {}, ColourScheme.InputField, key);
    if (key == KeyEsc || (value >= 1 && value <= TargetFileCount)) break;
  }
  RestoreScreen(saved);
}

void Toggle(std::uint8_t& value) {
  value = value == 0 ? 1 : 0;
}

}  // namespace

void EditTargetRow(SwapDatabase& db, int n, int row) {
  TargetFileRecord& t = db.Target(n);
  switch (row) {
    case 1:
      EditTextSetting(t.TargetName, 22, "Enter Target File Name", 8, CleanTargetName);
      break;
    case 2:
      EditTextSetting(t.TargetPath, 50, "Enter Target File Path", 50, CleanTargetPath);
      break;
    case 3:
      Toggle(t.OnOffSwitch);
      break;
    case 4:
      Toggle(t.FlaggedForHoliday);
      break;
    case 5:
      Toggle(t.SequenceType);
      break;
    case 6:
      EditLastCopied(t.LastCopied);
      break;
    case 7:
      EditSwapScreens(db, n);
      break;
    default:
      break;
  }
}

void EditTargetFile(SwapDatabase& db, int n, bool& changed) {
  MenuItems items;
  if (!Reserve(items, TargetItemCount)) {
    ShowMessage("Unable to get enough memory for target file menu options!");
    return;
  }
  std::uint16_t choice = 0;
  for (;;) {
    FillTargetItems(items, db.Target(n));
    KeyCode key = 0;
    PickMenu(TargetTitle(n), "", items, TargetItemCount, false, choice, key, 0, 5, false);
    if (key == KeyEsc) break;
    if (key != KeyEnter) continue;
    if (choice >= 1 && choice <= TargetSettingRows) {
      changed = true;
      EditTargetRow(db, n, choice);
    } else if (choice == TargetDoneItem) {
      break;
    }
  }
}

void EditSwapDatabase() {
  std::vector<SwapDatabase> working;
  if (!Reserve(working, 1)) {
    ShowMessage("Unable to get enough memory for swap data!");
    return;
  }
  std::vector<SwapDatabase> old;
  if (!Reserve(old, 1)) {
    ShowMessage("Unable to get enough memory for old swap data!");
    return;
  }
  SwapDatabase& db = working[0];
  LoadSwapFile(db);
  old[0] = db;

  MenuItems items;
  if (!Reserve(items, TopItemCount)) {
    ShowMessage("Unable to get enough memory for swap file menu options!");
    return;
  }
  MenuMaxRows = 13;
  FillTopItems(items);
  bool changed = false;
  std::uint16_t choice = 0;
  for (;;) {
    KeyCode key = 0;
    PickMenu("Edit Target File Data", "", items, TopItemCount, true, choice, key, 0, 5, false);
    if (key == KeyEsc) {
      if (!changed || AskYesNo("Exiting Without Saving. Are you sure?", false)) break;
      continue;
    }
    if (key != KeyEnter) continue;
    if (choice >= 1 && choice <= TargetFileCount) {
      EditTargetFile(db, choice, changed);
    } else if (choice == TopCancelItem) {
      if (!changed) break;
      if (AskYesNo("Exit Without Saving. Are you sure?", false)) {
        db = old[0];
        break;
      }
      choice = 0;
    } else if (choice == TopOkItem) {
      if (changed) {
        if (AskYesNo("Saving New Data. Are you sure?", true)) {
          SaveSwapFile(db);
        } else {
          db = old[0];
        }
      }
      break;
    }
  }
}

}  // namespace festra
