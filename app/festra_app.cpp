#include "app/festra_app.h"

#include "app/run_state.h"
#include "config/config_file.h"
#include "config/dialogs/config_editor.h"
#include "holidays/dialogs/holiday_options_menu.h"
#include "print/dialogs/printer_setup_dialog.h"
#include "swap/dialogs/swap_editor.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "tui/shared_file_messages.h"
#include "util/memory.h"
#include "util/strings.h"
#include "util/title_fragments.h"

namespace festra {

void PaintBackground() {
  FillArea(1, 1, ScreenCols, ScreenRows, 0xB0, 0x07);
}

void DrawTitleLine() {
  DrawBox(1, 1, 80, 3, ColourScheme.TitleFrame, 1, false);
  std::string text = TitleFragment(1) + " v" + TitleFragment(2) + Replicate(' ', 26) +
                     TitleFragment(3) + " " + TitleFragment(4) + " " + TitleFragment(5);
  if (text.size() > 80) text.resize(80);
  WriteAt(3, 2, static_cast<int>(text.size()), text, ColourScheme.DialogText);
}

void RunMainMenu() {
  std::uint16_t choice = 0;
  for (;;) {
    MenuItems items;
    if (!Reserve(items, 6)) {
      ShowMessage("Unable to get enough memory for main memu!");
      return;
    }
    items[0].SetText("Configure Festra!");
    items[1].SetText("Swap Database Options");
    items[2].SetText("Holiday Database Options");
    items[3].SetText("Set Default Printer");
    items[4].SetText(Replicate('\xC4', 27));
    items[5].SetText("EXIT");
    const KeyCode key =
        PickMenu(items, 6, choice, {.Title = "Festra! Database Management", .CentreItems = true});
    items.clear();
    if (key == KeyEnter) {
      switch (choice) {
        case 1:
          EditConfiguration();
          break;
        case 2:
          EditSwapDatabase();
          break;
        case 3:
          HolidayOptionsMenu();
          break;
        case 4:
          PrinterSetupDialog();
          break;
        default:
          break;
      }
    }
    if (key == KeyEsc || choice == 6) return;
  }
}

void ShowExitReminder() {
  static const char* const lines[8] = {
      "    REMEMBER. . .  If you added new holidays, make sure you:         ",
      "                                                                     ",
      "          - Put these new screens in the source path sub directory   ",
      "            if your screens are stored in extracted format.          ",
      "      OR                                                             ",
      "          - Add your new screens to the ZIP file in your source path ",
      "            sub directory if you store your screens in the archived  ",
      "            form.  SYNTAX:  PKZIP -a HOLISCRN.ZIP YOURSCREEN.BBS     ",
  };
  FillArea(1, 1, ScreenCols, ScreenRows, ' ', 0x07);
  WriteAt(1, 1, 80, Replicate(' ', 80), ColourScheme.ReminderText);
  for (int i = 0; i < 8; ++i) WriteAt(1, 2 + i, 80, lines[i], ColourScheme.ReminderText);
  WriteAt(1, 10, 80, Replicate(' ', 80), ColourScheme.ReminderText);
  SetCursorPos(1, 11);
}

int RunFestra(const DateRecord& today, FeastRule feasts) {
  ResetRunState();
  InitScreen();
  InitInput();
  SetMessageColours();
  SetMousePointer(0xFF00, 0x0004);
  Today = today;
  TableHolidayRule = feasts;
  if (ColourDisplay) ApplyColourValues();
  PaintBackground();
  DrawTitleLine();
  SetSaveNoticeReceiver(ShowSaveNotice);
  LoadConfig();
  RunMainMenu();
  ShowExitReminder();
  return 0;
}

}  // namespace festra
