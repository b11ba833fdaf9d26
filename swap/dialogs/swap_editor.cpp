#include "swap/dialogs/swap_editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "swap/dialogs/swap_screens_editor.h"
#include "swap/swap_field_cleanup.h"
#include "swap/swap_file.h"
#include "tui/leave_questions.h"
#include "tui/menu_exit_rows.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/prompt_box.h"
#include "tui/shared_file_messages.h"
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

std::string TargetTitle(int n) {
  return "Target File #" + std::to_string(n);
}

void FillTopItems(MenuItems& items) {
  for (int n = 1; n <= TargetFileCount; ++n) items[n - 1].SetText(TargetTitle(n));
  // The menu centres its rows itself, in the width of the longest: 21.
  SetMenuExitRows(items, TargetFileCount, 21, {"CANCEL", "OK"});
}

void FillTargetItems(MenuItems& items, const TargetFileRecord& t) {
  items[0].SetText("Target File Name:    " + t.TargetName);
  items[1].SetText("Target File Path:    " + t.TargetPath);
  items[2].SetText("On/Off Switch:       " + OffOnText(t.OnOffSwitch));
  items[3].SetText("Flagged for Holiday: " + OffOnText(t.FlaggedForHoliday));
  items[4].SetText("Sequence Type:       " + SequenceTypeText(t.SequenceType));
  items[5].SetText("Last Copied:         " + Num2Str<DataUInt8>(t.LastCopied));
  items[6].SetText("Swap Screens:        (more)");
  std::size_t width = 0;
  for (int i = 0; i < TargetSettingRows; ++i) width = std::max(width, items[i].Text().size());
  SetMenuExitRows(items, TargetSettingRows, static_cast<int>(width), {"DONE"});
}

// A text setting typed in its box, then cleaned whatever key ended the edit.
template <class Clean>
void EditTextSetting(std::string& value, int boxWidth, std::string_view prompt, int fieldWidth,
                     Clean clean) {
  PromptBox box(prompt, boxWidth);
  box.Edit(&value, fieldWidth, true);
  value = clean(value);
}

// Asked again until the value is 1 to 20 or the edit ends with Esc; a refused
// value entered before Esc stays.
void EditLastCopied(std::uint8_t& value) {
  PromptBox box("Enter Last File Copied", 22);
  for (;;) {
    const KeyCode key = box.Edit(&value, 2, true);
    if (key == KeyEsc || (value >= 1 && value <= TargetFileCount)) break;
  }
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
    const KeyCode key =
        PickMenu(items, TargetItemCount, choice, {.Title = TargetTitle(n), .TopRow = 5});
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
  FileStamp stamp;
  LoadSwapFile(db, &stamp);
  // A second festra in this editor would overwrite this one's saves.
  FileLock lock;
  if (!LockForDialog(lock, SwapFileName)) return;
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
    const KeyCode key =
        PickMenu(items, TopItemCount, choice,
                 {.Title = "Edit Target File Data", .CentreItems = true, .TopRow = 5});
    if (key == KeyEsc) {
      // The working copy goes when the dialog does.
      if (AskLeave(LeaveBy::Esc, changed) == LeaveAction::Stay) continue;
      break;
    }
    if (key != KeyEnter) continue;
    if (choice >= 1 && choice <= TargetFileCount) {
      EditTargetFile(db, choice, changed);
    } else if (choice == TopCancelItem || choice == TopOkItem) {
      const LeaveAction action =
          AskLeave(choice == TopOkItem ? LeaveBy::Ok : LeaveBy::Cancel, changed);
      if (action == LeaveAction::Stay) {
        choice = 0;
        continue;
      }
      if (action == LeaveAction::Save && SaveSwapFile(db, &stamp) == SaveOutcome::Changed) {
        // Another program's change wins; the editor goes on with it.
        ShowFileChanged(SwapFileName);
        LoadSwapFile(db, &stamp);
        old[0] = db;
        changed = false;
        choice = 0;
        continue;
      }
      if (action == LeaveAction::Discard) db = old[0];
      break;
    }
  }
}

}  // namespace festra
