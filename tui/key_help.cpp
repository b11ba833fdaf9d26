#include "tui/key_help.h"

#include <cstdint>

#include "tui/colour_scheme.h"
#include "tui/screen.h"
#include "util/strings.h"

namespace festra {

void ClearKeyHelp(int col, int row, int width, int rows) {
  for (int r = row; r < row + rows; ++r)
    WriteAt(col, r, width, Replicate(' ', width), ColourScheme.KeyHelpText);
}

void ShowKeyHelp(std::initializer_list<KeyHelpEntry> entries) {
  for (const KeyHelpEntry& e : entries) {
    const int keyWidth = static_cast<int>(e.Key.size());
    const auto keyAttr =
        static_cast<std::uint8_t>(ColourScheme.KeyHelpKey | (e.BlinkKey ? BlinkAttribute : 0));
    WriteAt(e.Col, e.Row, keyWidth, e.Key, keyAttr);
    WriteAt(e.Col + keyWidth + 1, e.Row, static_cast<int>(e.Text.size()), e.Text,
            ColourScheme.KeyHelpText);
  }
}

}  // namespace festra
