#include "tui/messages.h"

#include <algorithm>
#include <vector>

#include "tui/beep.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "tui/screen_guard.h"
#include "util/num2str.h"
#include "util/strings.h"

namespace festra {

void SetMessageColours() {
  if (!ColourDisplay) return;
  ColourScheme.MessageFrame = ColourValuesScheme.MessageFrame;
  ColourScheme.MessageText = ColourValuesScheme.MessageText;
  ColourScheme.MessagePrompt = ColourValuesScheme.MessagePrompt;
}

namespace {

// The widest text line a box can give while it and its shadow stay on the
// screen: the box from column 1 to 78, the text in columns 3 to 76.
constexpr int WidestMessageLine = 74;

// A text too long for that line is broken at its last blank that leaves both
// parts short enough, or else cut hard.
std::vector<std::string> MessageLines(const std::string& text) {
  if (static_cast<int>(text.size()) <= WidestMessageLine) return {text};
  const std::size_t blank = text.rfind(' ', WidestMessageLine);
  if (blank != std::string::npos && text.size() - blank - 1 <= WidestMessageLine)
    return {text.substr(0, blank), text.substr(blank + 1)};
  return {text.substr(0, WidestMessageLine), text.substr(WidestMessageLine)};
}

}  // namespace

void ShowMessage(std::string_view text) {
  const std::string line(text.substr(0, std::min<std::size_t>(text.size(), 80)));
  int len = std::max(static_cast<int>(line.size()), 25);
  int left = 38 - (len + 1) / 2;
  std::vector<std::string> lines = {line};
  if (len > 71) {
    // The centred box would run off the screen: take the widest one that fits.
    len = WidestMessageLine - 2;
    left = 1;
    lines = MessageLines(line);
  }
  const int right = left + len + 5;
  const int bottom = 11 + static_cast<int>(lines.size());
  const ScreenGuard guard;
  MessageBeep();
  DrawBox(left, 9, right, bottom, ColourScheme.MessageFrame, 0, true);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    WriteAt(left + 2, 10 + static_cast<int>(i), len + 2, CenterText(lines[i], len + 2, ' '),
            ColourScheme.MessageText);
  }
  WriteAt(left + 2, bottom - 1, len + 2, CenterText("press any key to continue", len + 2, ' '),
          ColourScheme.MessagePrompt);
  GetKey();
}

std::string IoErrorText(IoError error) {
  const std::uint16_t code = error.Code;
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
      return "#" + Num2Str<DataUInt16>(code) + " Error Occured!";
  }
}

void ShowIoError(IoError error, KeyCode& key) {
  std::string text = IoErrorText(error);
  if (text.size() > 40) text.resize(40);
  const ScreenGuard guard;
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
}

void ShowIoError(IoError error) {
  KeyCode ignored;
  ShowIoError(error, ignored);
}

}  // namespace festra
