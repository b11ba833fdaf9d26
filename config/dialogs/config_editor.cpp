#include "config/dialogs/config_editor.h"

#include <algorithm>
#include <string>

#include "config/config_file.h"
#include "tui/leave_questions.h"
#include "tui/menu_exit_rows.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/prompt_box.h"
#include "tui/shared_file_messages.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {

namespace {

constexpr int ConfigMenuItems = 12;
constexpr int LabelWidth = 19;
constexpr std::size_t PackageTextMax = 40;

enum class CleanUp { None, Path, FileName, FileType };

struct RowEdit {
  const char* Prompt;
  int MinBoxWidth;  // the box is as wide as the prompt, or this
  int FieldWidth;   // 0: the row has no field
  bool ForceUpper;
  CleanUp After;
  std::string ConfigRecord::*Field;
};

// Rows 1 to 8.
const RowEdit RowEdits[] = {
    {"Enter Sysop Name", 31, 30, false, CleanUp::None, &ConfigRecord::SysopName},
    {"Enter BBS Name", 31, 30, false, CleanUp::None, &ConfigRecord::BbsName},
    {"Enter Source Path", 51, 49, true, CleanUp::Path, &ConfigRecord::SourcePath},
    {"Enter Archive File Name", 13, 12, true, CleanUp::FileName, &ConfigRecord::ArchiveFile},
    {"Enter ASCII File Type (ex. BBS)", 0, 3, true, CleanUp::FileType,
     &ConfigRecord::AsciiFileType},
    {"Enter ANSI File Type (ex. SCR)", 0, 3, true, CleanUp::FileType, &ConfigRecord::AnsiFileType},
    {"Enter Graphic File Type (ex. RIP)", 0, 3, true, CleanUp::FileType,
     &ConfigRecord::GraphicFileType},
    {"Allow Graphic Support", 0, 0, false, CleanUp::None, nullptr},
};

std::string CleanedUp(const std::string& text, CleanUp how) {
  switch (how) {
    case CleanUp::None:
      return text;
    case CleanUp::Path: {
      // The swapper joins file names straight onto the path.
      std::string path = Trim(text);
      if (path.empty() || path.back() != '\\') path += '\\';
      return path.substr(0, SourcePathMax);
    }
    case CleanUp::FileName:
      return StripChars(text, " \\/").substr(0, ArchiveFileMax);
    case CleanUp::FileType:
      return StripChars(text, " \\/.").substr(0, FileTypeMax);
  }
  return text;
}

std::string GraphicSupportText(std::uint16_t value) {
  if (value == 0) return "No";
  if (value == 1) return "Yes";
  // Only a file from elsewhere holds another value; the toggle makes it No.
  return "Unknown (" + std::to_string(value) + ")";
}

std::string PackageText(std::uint8_t package) {
  const std::string_view entry = package < BbsPackageTable.size() ? BbsPackageTable[package] : "";
  return std::string(entry.substr(0, PackageTextMax));
}

void FillConfigMenu(MenuItems& items) {
  std::fill(items.begin(), items.end(), MenuItemText{});
  const std::string values[] = {
      Config.SysopName,
      Config.BbsName,
      Config.SourcePath,
      Config.ArchiveFile,
      Config.AsciiFileType,
      Config.AnsiFileType,
      Config.GraphicFileType,
      GraphicSupportText(Config.GraphicSupport),
      PackageText(Config.BbsPackage),
  };
  static const char* const labels[] = {
      "Sysop Name:",  "BBS Name:",       "Source Path:",     "Archive File:",      "ASCII Screen:",
      "ANSI Screen:", "Graphic Screen:", "Graphic Support:", "Clear Screen Type:",
  };
  int width = 0;
  for (int i = 0; i < RowClearScreenType; ++i) {
    items[i].SetText(PadRight(labels[i], LabelWidth) + values[i]);
    width = std::max(width, static_cast<int>(items[i].Text().size()));
  }
  SetMenuExitRows(items, RowSeparator - 1, width, {"CANCEL", "OK"});
}

}  // namespace

void EditConfigRow(int row) {
  if (row < RowSysopName || row > RowGraphicSupport) return;
  const RowEdit& edit = RowEdits[row - 1];
  const int promptLength = static_cast<int>(std::string_view(edit.Prompt).size());
  PromptBox box(edit.Prompt, std::max(promptLength, edit.MinBoxWidth));
  if (edit.Field != nullptr) {
    std::string& field = Config.*edit.Field;
    box.Edit(&field, edit.FieldWidth, edit.ForceUpper);
    // Esc leaves the field as the editor gives it back; it is cleaned up all the same.
    field = CleanedUp(field, edit.After);
  } else {
    Config.GraphicSupport = Config.GraphicSupport == 0 ? 1 : 0;
  }
}

void ChooseBbsPackage() {
  MenuItems items;
  if (!Reserve(items, BbsPackageCount)) {
    ShowMessage("Not enough memory for BBS Type menu!");
    return;
  }
  for (int i = 1; i <= BbsPackageCount; ++i) items[i - 1].SetText(BbsPackageTable[i]);
  std::uint16_t choice = Config.BbsPackage;
  const KeyCode key =
      PickMenu(items, BbsPackageCount, choice, {.Title = "Choose BBS Package", .TopRow = 5});
  items.clear();
  if (key == KeyEnter && choice >= 1 && choice <= BbsPackageCount) {
    Config.BbsPackage = static_cast<std::uint8_t>(choice);
  }
}

void EditConfiguration() {
  // A second festra in this editor would overwrite this one's saves.
  FileLock lock;
  if (!LockForDialog(lock, ConfigFileName)) return;
  ConfigRecord copy = Config;
  bool changed = false;
  std::uint16_t selection = 0;
  MenuMaxRows = 13;
  MenuItems items;
  if (!Reserve(items, ConfigMenuItems)) {
    ShowMessage("Unable to get enough memory for configuration menu!");
    return;
  }
  for (bool done = false; !done;) {
    if (Config.BbsPackage == 0 || Config.BbsPackage > BbsPackageCount) Config.BbsPackage = 1;
    FillConfigMenu(items);
    const KeyCode key =
        PickMenu(items, ConfigMenuItems, selection, {.Title = "Configure FESTRA.INI", .TopRow = 5});
    if (key == KeyEnter) {
      if (selection >= RowSysopName && selection <= RowGraphicSupport) {
        changed = true;
        EditConfigRow(selection);
      } else if (selection == RowClearScreenType) {
        changed = true;
        ChooseBbsPackage();
      } else if (selection == RowCancel || selection == RowOk) {
        switch (AskLeave(selection == RowOk ? LeaveBy::Ok : LeaveBy::Cancel, changed)) {
          case LeaveAction::Stay:
            selection = 0;
            break;
          case LeaveAction::Save:
            if (const SaveResult saved = SaveConfig(); saved.Outcome == SaveOutcome::Changed) {
              // Another program's change wins; the editor goes on with it.
              ShowFileChanged(ConfigFileName);
              LoadConfig();
              copy = Config;
              changed = false;
              selection = 0;
              break;
            } else if (saved.Error) {
              ShowIoError(saved.Error);
            }
            done = true;
            break;
          case LeaveAction::Discard:
            Config = copy;
            done = true;
            break;
          case LeaveAction::Leave:
            done = true;
            break;
        }
      }
    } else if (key == KeyEsc) {
      // The edits stay in memory: the next dialog shows them and its save writes them.
      done = AskLeave(LeaveBy::Esc, changed) != LeaveAction::Stay;
    }
  }
  items.clear();
}

}  // namespace festra
