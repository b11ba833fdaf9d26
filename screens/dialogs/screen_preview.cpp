#include "screens/dialogs/screen_preview.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "core/keys.h"
#include "screens/screen_source.h"
#include "tui/bbs_screen.h"
#include "tui/beep.h"
#include "tui/input.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/screen_guard.h"
#include "util/strings.h"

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

std::string FormLabel(ScreenForm form) {
  switch (form) {
    case ScreenForm::Ascii:
      return "ASCII";
    case ScreenForm::Ansi:
      return "ANSI";
    case ScreenForm::Graphic:
      return "graphic";
    case ScreenForm::Other:
      break;
  }
  return "other";
}

std::string GraphicText(std::string_view name) {
  return std::string(name) + " is a graphic (RIP) screen: it cannot be shown here";
}

// The message box shows the first 80 characters of a text: a longer one is
// cut at a word, with "..." for the rest (--check prints it whole).
std::string Fitted(std::string text) {
  constexpr std::size_t Shown = 80;
  const std::string more = "...";
  if (text.size() <= Shown) return text;
  std::size_t cut = text.rfind(' ', Shown - more.size());
  if (cut == std::string::npos || cut == 0) cut = Shown - more.size();
  text.erase(cut);
  while (!text.empty() && (text.back() == ' ' || text.back() == ':' || text.back() == ',')) {
    text.pop_back();
  }
  return text + more;
}

// One form of the screen, drawn.
struct ShownForm {
  std::string Name;
  ScreenForm Form = ScreenForm::Other;
  BbsPicture Picture;
};

ShownForm DrawForm(const std::string& name, const ScreenFile& file) {
  ShownForm shown{name, FormOf(Config, name), {}};
  if (shown.Form == ScreenForm::Graphic) {
    // A RIP screen is drawn by the caller's terminal program in graphics
    // mode: a page that says so stands for it.
    shown.Picture.Cells.assign(static_cast<std::size_t>(ScreenRows) * ScreenCols * 2, ' ');
    for (std::size_t at = 1; at < shown.Picture.Cells.size(); at += 2) {
      shown.Picture.Cells[at] = 0x07;
    }
    const std::string centred = CenterText(GraphicText(name), ScreenCols, ' ');
    for (int col = 1; col <= ScreenCols; ++col) {
      shown.Picture.Cells[BbsPicture::Offset(col, 12)] =
          static_cast<std::uint8_t>(centred[static_cast<std::size_t>(col - 1)]);
    }
    return shown;
  }
  shown.Picture = DrawBbsPicture(file.Bytes, {.Ansi = shown.Form == ScreenForm::Ansi,
                                              .ClearCode = ClearScreenCode(Config),
                                              .Codes = PackageCodes(Config)});
  return shown;
}

// The sign at the end of row 25: which form is shown when the screen has
// others, and which rows when it is longer than the screen, with arrows
// where more follows ("of 1000+": the screen goes on past the rows drawn).
void DrawSign(const ShownForm& shown, int top, bool otherForms) {
  const int rows = shown.Picture.Rows;
  if (!otherForms && rows <= ScreenRows) return;
  std::string sign = " ";
  if (otherForms) sign += FormLabel(shown.Form) + " " + shown.Name + " (Tab) ";
  if (rows > ScreenRows) {
    const int last = std::min(rows, top + ScreenRows - 1);
    if (otherForms) sign += "\xB3 ";
    sign += "rows " + std::to_string(top) + "-" + std::to_string(last) + " of " +
            std::to_string(rows) + (shown.Picture.Cut ? "+ " : " ");
    if (top > 1) sign += "\x18";      // more above
    if (last < rows) sign += "\x19";  // more below
    if (top > 1 || last < rows) sign += " PgUp/PgDn ";
  }
  const int width = static_cast<int>(std::min<std::size_t>(sign.size(), ScreenCols));
  WriteAt(ScreenCols - width + 1, ScreenRows, width, sign, 0x70);
}

}  // namespace

void ShowScreenFile(std::string_view name) {
  const std::vector<std::string> names = ScreenFormNames(Config, name);
  if (FormOf(Config, name) == ScreenForm::Graphic) {
    ShowMessage(Fitted(GraphicText(name)));
    return;
  }
  const std::vector<ScreenFile> files = ReadScreenFiles(Config, names);
  const ScreenFile& file = files.front();
  if (!file.Problem.empty()) {
    ShowMessage(Fitted(file.Error ? file.Problem + ": " + IoErrorText(file.Error) : file.Problem));
    return;
  }
  // The forms that can be had, the stored one first; each drawn when first shown.
  std::vector<std::size_t> forms;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].Problem.empty()) forms.push_back(i);
  }
  std::vector<ShownForm> drawn(files.size());
  std::vector<bool> ready(files.size(), false);
  auto formAt = [&](std::size_t k) -> const ShownForm& {
    const std::size_t i = forms[k];
    if (!ready[i]) {
      drawn[i] = DrawForm(names[i], files[i]);
      ready[i] = true;
    }
    return drawn[i];
  };

  const ScreenGuard guard;
  const CursorState cursor = Cursor;
  HideCursor();
  std::size_t k = 0;
  int top = 1;
  for (;;) {
    const ShownForm& shown = formAt(k);
    const int lastTop = std::max(1, shown.Picture.Rows - ScreenRows + 1);
    ShowBbsPicture(shown.Picture, top, Screen);
    DrawSign(shown, top, forms.size() > 1);
    const KeyCode key = GetKey();
    const bool long_ = shown.Picture.Rows > ScreenRows;
    int want = top;
    if (long_ && key == KeyPgDn) {
      want = std::min(lastTop, top + ScreenRows);
    } else if (long_ && key == KeyPgUp) {
      want = std::max(1, top - ScreenRows);
    } else if (long_ && key == KeyDown) {
      want = std::min(lastTop, top + 1);
    } else if (long_ && key == KeyUp) {
      want = std::max(1, top - 1);
    } else if (key == KeyTab && forms.size() > 1) {
      k = (k + 1) % forms.size();
      top = 1;
      continue;
    } else {
      break;  // any other key or a click gives the list back
    }
    if (want == top) ErrorBeep();  // already at the start or the end
    top = want;
  }
  // A click ends the showing and nothing else: the list under it stays as it was.
  MousePending = false;
  Cursor = cursor;
}

}  // namespace festra
