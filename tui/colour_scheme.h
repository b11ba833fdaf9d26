// The named attributes all screens draw with. Each starts with its monochrome
// value; start-up switches them to the colour values on a colour display.
#pragma once

#include <cstdint>

#include "core/screen_buffer.h"

namespace festra {

struct ColourSchemeEntries {
  std::uint8_t TitleFrame;      // 1
  std::uint8_t WindowColour2;   // 2
  std::uint8_t DialogText;      // 3
  std::uint8_t WindowColour4;   // 4
  std::uint8_t WindowColour5;   // 5
  std::uint8_t FormValue;       // 6
  std::uint8_t InputField;      // 7
  std::uint8_t KeyHelpText;     // 8
  std::uint8_t KeyHelpKey;      // 9
  std::uint8_t WindowColour10;  // 10
  std::uint8_t ReminderText;    // 11
  std::uint8_t MenuFrame;
  std::uint8_t MenuTitle;
  std::uint8_t MenuItem;
  std::uint8_t MenuFooter;
  std::uint8_t MenuMark;
  std::uint8_t MenuBar;
  std::uint8_t MessageFrame;
  std::uint8_t MessageText;
  std::uint8_t MessagePrompt;
};

extern const ColourSchemeEntries MonochromeScheme;
extern const ColourSchemeEntries ColourValuesScheme;
extern ColourSchemeEntries ColourScheme;

// Start-up's switch of every entry but the three message colours (which
// SetMessageColours switches) to its colour value.
void ApplyColourValues();
// Entry 1 to 11 (the window file's colours); 0 otherwise.
std::uint8_t SchemeEntry(int number);

}  // namespace festra
