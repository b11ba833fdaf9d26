// F3 in the holiday pick lists: the holiday's screen as a caller sees it.
#pragma once

#include <string_view>

namespace festra {

// Shows the screen file `name` over the whole screen, found as the swapper
// finds it (FESTRA.INI's source path, then its archive), until a key or a
// click; then the screen is put back as it was. A graphic screen, or one that
// cannot be found or read, gives a message naming the file instead.
void ShowScreenFile(std::string_view name);

}  // namespace festra
