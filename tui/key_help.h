// The key-help rows of the forms: each key in KeyHelpKey and what it does in
// KeyHelpText, one blank after it.
#pragma once

#include <initializer_list>
#include <string_view>

namespace festra {

struct KeyHelpEntry {
  int Col = 0;  // of the key; its text starts one blank after it
  int Row = 0;
  std::string_view Key;
  std::string_view Text;
  bool BlinkKey = false;  // the key the dialog waits for
};

// Blanks `rows` rows of `width` cells from (col, row) in KeyHelpText.
void ClearKeyHelp(int col, int row, int width, int rows);
void ShowKeyHelp(std::initializer_list<KeyHelpEntry> entries);

}  // namespace festra
