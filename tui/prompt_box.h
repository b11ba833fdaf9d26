// A single setting typed in a solid box centred on the screen: the prompt on
// row 7, the field on row 8. The screen under it comes back when the box goes.
#pragma once

#include <string_view>

#include "core/keys.h"
#include "tui/line_editor.h"
#include "tui/screen_guard.h"

namespace festra {

class PromptBox {
 public:
  // A box for a setting of `boxWidth` cells: columns 40 - (boxWidth + 7) / 2
  // to that column + boxWidth + 5, rows 6 to 9.
  PromptBox(std::string_view prompt, int boxWidth);
  PromptBox(const PromptBox&) = delete;
  PromptBox& operator=(const PromptBox&) = delete;

  // Edits `value` in the box's field of `width` cells; gives the ending key.
  KeyCode Edit(FieldValue value, int width, bool forceUpper);

 private:
  ScreenGuard guard_;  // first: the screen is kept before the box is drawn
  int left_;
};

}  // namespace festra
