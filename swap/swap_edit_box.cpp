#include "swap/swap_edit_box.h"

#include "tui/colour_scheme.h"
#include "tui/screen.h"

namespace festra {

int DrawSwapEditBox(int width, std::string_view prompt) {
  const int left = 40 - (width + 7) / 2;
  DrawBox(left, 6, left + width + 5, 9, ColourScheme.DialogText, 4, true);
  WriteAt(left + 3, 7, static_cast<int>(prompt.size()), prompt, ColourScheme.DialogText);
  return left + 3;
}

}  // namespace festra
