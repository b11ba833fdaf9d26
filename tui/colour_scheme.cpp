#include "tui/colour_scheme.h"

namespace festra {

const ColourSchemeEntries MonochromeScheme = {
    0x07, 0x0F, 0x70, 0x09, 0x0F, 0x07, 0x0F, 0x07, 0x07, 0x0F,
    0x07, 0x0F, 0x70, 0x07, 0x07, 0x07, 0x70, 0x70, 0x0F, 0x78,
};

const ColourSchemeEntries ColourValuesScheme = {
    0x39, 0x39, 0x3F, 0x30, 0x0F, 0x39, 0x1F, 0x30, 0x30, 0xCE,
    0x3C, 0x1E, 0x1E, 0x1A, 0x1E, 0x10, 0x5E, 0x4F, 0x0F, 0x47,
};

ColourSchemeEntries ColourScheme = MonochromeScheme;

void ApplyColourValues() {
  const ColourSchemeEntries& c = ColourValuesScheme;
  ColourScheme.TitleFrame = c.TitleFrame;
  ColourScheme.WindowColour2 = c.WindowColour2;
  ColourScheme.DialogText = c.DialogText;
  ColourScheme.WindowColour4 = c.WindowColour4;
  ColourScheme.FormValue = c.FormValue;
  ColourScheme.InputField = c.InputField;
  ColourScheme.KeyHelpText = c.KeyHelpText;
  ColourScheme.KeyHelpKey = c.KeyHelpKey;
  ColourScheme.WindowColour10 = c.WindowColour10;
  ColourScheme.ReminderText = c.ReminderText;
  ColourScheme.MenuFrame = c.MenuFrame;
  ColourScheme.MenuTitle = c.MenuTitle;
  ColourScheme.MenuItem = c.MenuItem;
  ColourScheme.MenuFooter = c.MenuFooter;
  ColourScheme.MenuMark = c.MenuMark;
  ColourScheme.MenuBar = c.MenuBar;
}

std::uint8_t SchemeEntry(int number) {
  const ColourSchemeEntries& s = ColourScheme;
  const std::uint8_t entries[] = {s.TitleFrame,    s.WindowColour2,  s.DialogText,  s.WindowColour4,
                                  s.WindowColour5, s.FormValue,      s.InputField,  s.KeyHelpText,
                                  s.KeyHelpKey,    s.WindowColour10, s.ReminderText};
  return number >= 1 && number <= 11 ? entries[number - 1] : 0;
}

}  // namespace festra
