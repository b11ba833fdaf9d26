#include "tui/prompt_box.h"

#include "tui/colour_scheme.h"
#include "tui/screen.h"

namespace festra {

PromptBox::PromptBox(std::string_view prompt, int boxWidth) : left_(40 - (boxWidth + 7) / 2) {
  DrawBox(left_, 6, left_ + boxWidth + 5, 9, ColourScheme.DialogText, 4, true);
  WriteAt(left_ + 3, 7, static_cast<int>(prompt.size()), prompt, ColourScheme.DialogText);
}

KeyCode PromptBox::Edit(FieldValue value, int width, bool forceUpper) {
  return EditField(value, {.Col = left_ + 3,
                           .Row = 8,
                           .Width = width,
                           .ForceUpper = forceUpper,
                           .Attr = ColourScheme.InputField});
}

}  // namespace festra
