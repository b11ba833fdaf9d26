#include "screens/dialogs/screen_preview.h"

#include <string>

#include "config/config_file.h"
#include "screens/screen_source.h"
#include "tui/bbs_screen.h"
#include "tui/input.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/screen_guard.h"

namespace festra {

namespace {

// The codes a screen holds by the configured package: Wildcat! 3.x,
// Renegade and PCBoard have colour and control codes of their own.
BbsCodes PackageCodes(const ConfigRecord& config) {
  switch (config.BbsPackage) {
    case 2:
      return BbsCodes::Wildcat;
    case 3:
      return BbsCodes::Renegade;
    case 5:
      return BbsCodes::Pcboard;
    default:
      return BbsCodes::None;
  }
}

}  // namespace

void ShowScreenFile(std::string_view name) {
  if (FormOf(Config, name) == ScreenForm::Graphic) {
    ShowMessage(std::string(name) + " is a graphic (RIP) screen: it cannot be shown here");
    return;
  }
  const ScreenFile file = ReadScreenFile(Config, name);
  if (!file.Problem.empty()) {
    ShowMessage(file.Error ? file.Problem + ": " + IoErrorText(file.Error) : file.Problem);
    return;
  }
  const ScreenGuard guard;
  const CursorState cursor = Cursor;
  DrawBbsScreen(file.Bytes,
                {.Ansi = FormOf(Config, name) == ScreenForm::Ansi,
                 .ClearCode = ClearScreenCode(Config),
                 .Codes = PackageCodes(Config)},
                Screen);
  HideCursor();
  (void)GetKey();
  // A click ends the showing and nothing else: the list under it stays as it was.
  MousePending = false;
  Cursor = cursor;
}

}  // namespace festra
