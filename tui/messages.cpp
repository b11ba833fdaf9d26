#include "tui/messages.h"

#include "tui/beep.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "util/num2str.h"
#include "util/strings.h"

namespace festra {

void SetMessageColours() {
  if (!ColourDisplay) return;
  ColourScheme.MessageFrame = ColourValuesScheme.MessageFrame;
  ColourScheme.MessageText = ColourValuesScheme.MessageText;
  ColourScheme.MessagePrompt = ColourValuesScheme.MessagePrompt;
}

void ShowMessage(std::string_view text) {
  const std::string line(text.substr(0, std::min<std::size_t>(text.size(), 80)));
  const int len = std::max(static_cast<int>(line.size()), 25);
  ScreenSave saved;
  SaveScreen(saved);
  MessageBeep();
  const int left = 38 - (len + 1) / 2;
  const int right = left + len + 5;
  DrawBox(left, 9, right, 12, ColourScheme.MessageFrame, 0, true);
  WriteAt(left + 2, 10, len + 2, CenterText(line, len + 2, ' '), ColourScheme.MessageText);
  WriteAt(left + 2, 11, len + 2, CenterText("press any key to continue", len + 2, ' '),
          ColourScheme.MessagePrompt);
  GetKey();
  RestoreScreen(saved);
}

std::string IoErrorText(std::uint16_t code) {
  switch (code) {
    case 1:
      return "Invalid Function Number!";
    case 2:
      return "File Not Found!";
    case 3:
      return "Path Not Found!";
    case 4:
      return "Too Many Open Files!";
    case 5:
      return "File Access Denied!";
    case 6:
      return "Invalid File Handle!";
    case 12:
      return "Invalid File Access Code!";
    case 15:
      return "Invalid Drive Number!";
    case 16:
      return "Can Not Remove Current Directory!";
    case 17:
      return "Can Not Rename Across Drives!";
    case 100:
      return "Disk Read Error!";
    case 101:
      return "Disk Write Error!";
    case 102:
      return "File Not Assigned!";
    case 103:
      return "File Not Open!";
    case 104:
      return "File Not Open For Input!";
    case 105:
      return "File Not Open For Output!";
    case 106:
      return "Invalid Numeric Format!";
    case 150:
      return "Disk is write-protected!";
    case 151:
      return "Bad Drive Request Struct Length!";
    case 152:
      return "Drive Not Ready!";
    case 154:
      return "CRC Error In Data!";
    case 156:
      return "Disk Seek Error!";
    case 157:
      return "Unknown Media Type!";
    case 158:
      return "Sector Not Found!";
    case 159:
      return "Printer out of paper!";
    case 160:
      return "Printer not responding. Please check!";
    case 161:
      return "Device Read Fault!";
    case 162:
      return "Hardware Failure!";
    default:
      return "#" + Num2Str(&code, DataUInt16) + " Error Occured!";
  }
}

void ShowIoError(std::uint16_t code, KeyCode& key) {
  std::string text = IoErrorText(code);
  if (text.size() > 40) text.resize(40);
  ScreenSave saved;
  SaveScreen(saved);
  const int len = std::max(static_cast<int>(text.size()), 40);
  const int left = 38 - (len + 1) / 2;
  const int right = left + len + 5;
  MessageBeep();
  DrawBox(left, 10, right, 13, ColourScheme.MessageFrame, 0, true);
  WriteAt(left + 2, 11, len + 2, CenterText(text, len + 2, ' '), ColourScheme.MessageText);
  WriteAt(left + 2, 12, len + 2,
          CenterText("press any key to continue - esc to abort", len + 2, ' '),
          ColourScheme.MessagePrompt);
  key = GetKey();
  RestoreScreen(saved);
}

void ShowIoError(std::uint16_t code) {
  KeyCode ignored;
  ShowIoError(code, ignored);
}

}  // namespace festra
