#include "config/config_editor.h"

#include <algorithm>
#include <string>

#include "config/config_file.h"
#include "tui/colour_scheme.h"
#include "tui/line_editor.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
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
  items[RowSeparator - 1].SetText(Replicate('\xC4', width));
  items[RowCancel - 1].SetText(CenterText("CANCEL", width));
  items[RowOk - 1].SetText(CenterText("OK", width));
}

}  // namespace

void EditConfigRow(int row) {
  if (row < RowSysopName || row > RowGraphicSupport) return;
  const RowEdit& edit = RowEdits[row - 1];
  ScreenSave saved;
  SaveScreen(saved);
  const int promptLength = static_cast<int>(std::string_view(edit.Prompt).size());
  const int width = std::max(promptLength, edit.MinBoxWidth);
  const int left = 40 - (width + 7) / 2;
  DrawBox(left, 6, left + width + 5, 9, ColourScheme.DialogText, 4, true);
  WriteAt(left + 3, 7, promptLength, edit.Prompt, ColourScheme.DialogText);
  if (edit.Field != nullptr) {
    std::string& field = Config.*edit.Field;
    KeyCode key = 0;
    EditField(&field, left + 3, 8, edit.FieldWidth, edit.ForceUpper, {}, {},
              ColourScheme.InputField, key);
    // Esc leaves the field as the editor gives it back; it is cleaned up all the same.
    field = CleanedUp(field, edit.After);
  } else {
    Config.GraphicSupport = Config.GraphicSupport == 0 ? 1 : 0;
  }
  RestoreScreen(saved);
}

void ChooseBbsPackage() {
  MenuItems items;
  if (!Reserve(items, BbsPackageCount)) {
    ShowMessage("Not enough memory for BBS Type menu!");
    return;
  }
  for (int i = 1; i <= BbsPackageCount; ++i) items[i - 1].SetText(BbsPackageTable[i]);
  std::uint16_t choice = Config.BbsPackage;
  KeyCode key = 0;
  PickMenu("Choose BBS Package", "", items, BbsPackageCount, false, choice, key, 0, 5, false);
  items.clear();
  if (key == KeyEnter && choice >= 1 && choice <= BbsPackageCount) {
    Config.BbsPackage = static_cast<std::uint8_t>(choice);
  }
}

void EditConfiguration() {
  const ConfigRecord copy = Config;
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
    KeyCode key = 0;
    PickMenu("Configure FESTRA.INI", "", items, ConfigMenuItems, false, selection, key, 0, 5,
             false);
    if (key == KeyEnter) {
      if (selection >= RowSysopName && selection <= RowGraphicSupport) {
        changed = true;
        EditConfigRow(selection);
      } else if (selection == RowClearScreenType) {
        changed = true;
        ChooseBbsPackage();
      } else if (selection == RowCancel) {
        if (!changed) {
          done = true;
        } else if (AskYesNo("Exit Without Saving. Are you sure?", false)) {
          Config = copy;
          done = true;
        } else {
          selection = 0;
        }
      } else if (selection == RowOk) {
        if (changed) {
          if (AskYesNo("Saving New Data. Are you sure?", true)) {
            SaveConfig();
          } else {
            Config = copy;
          }
        }
        done = true;
      }
    } else if (key == KeyEsc) {
      // The edits stay in memory: the next dialog shows them and its save writes them.
      done = !changed || AskYesNo("Exiting Without Saving. Are you sure?", false);
    }
  }
  items.clear();
}

}  // namespace festra
