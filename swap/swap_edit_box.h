// The centred box in which one setting of a target file is typed.
#pragma once

#include <string_view>

namespace festra {

// Draws the box for a setting of box width `width` with `prompt` on row 7 and
// gives the column of the edit field on row 8.
int DrawSwapEditBox(int width, std::string_view prompt);

}  // namespace festra
