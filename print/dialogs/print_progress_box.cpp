#include "print/dialogs/print_progress_box.h"

#include <algorithm>
#include <string>

#include "tui/colour_scheme.h"
#include "tui/key_help.h"
#include "tui/screen.h"
#include "util/num2str.h"
#include "util/strings.h"

namespace festra {

namespace {

// The widest title whose box and shadow stay on the screen.
constexpr int TitleMax = 74;
constexpr int TitleMin = 25;

}  // namespace

ProgressBox DrawProgressBox(std::string_view fileName) {
  std::string title = "Printing " + std::string(fileName);
  if (title.size() > TitleMax) title.resize(TitleMax);
  ProgressBox box;
  box.Width = std::max(static_cast<int>(title.size()), TitleMin);
  box.Left = 40 - (box.Width + 4 + 1) / 2;
  DrawMenuBox(box.Left, 8, box.Left + box.Width + 3, 15, ColourScheme.KeyHelpText, 0, true);
  WriteAt(box.Left + 2, 9, box.Width, CenterText(title, box.Width), ColourScheme.DialogText);
  WriteAt(box.Left + 2, 12, box.Width, CenterText("--PLEASE WAIT--", box.Width),
          ColourScheme.KeyHelpText | BlinkAttribute);
  ShowKeyHelp({{.Col = 27, .Row = 14, .Key = "<ANY KEY>", .Text = "Abort Print Job"}});
  PresentScreen();
  return box;
}

void ShowProgress(const ProgressBox& box, std::uint16_t page, std::uint16_t line) {
  const std::string text =
      "Page: " + Num2Str<DataUInt16>(page) + "  Line: " + Num2Str<DataUInt16>(line);
  WriteAt(box.Left + 2, 11, box.Width, CenterText(text, box.Width), ColourScheme.KeyHelpText);
  PresentScreen();
}

void ShowWaitingForCommand(const ProgressBox& box) {
  WriteAt(box.Left + 2, 12, box.Width, CenterText("Waiting for print command", box.Width),
          ColourScheme.KeyHelpText | BlinkAttribute);
  ClearKeyHelp(box.Left + 2, 14, box.Width, 1);
  const int keyCol = box.Left + 2 + (box.Width - 18) / 2;  // "<ESC> Stop Waiting" centred
  ShowKeyHelp({{.Col = keyCol, .Row = 14, .Key = "<ESC>", .Text = "Stop Waiting"}});
  PresentScreen();
}

}  // namespace festra
