// The rows under a menu's settings: a separator line, then the exits (CANCEL,
// OK, DONE, EXIT) centred with blanks, all as wide as the longest setting row.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/menu_item.h"

namespace festra {

// The separator (0xC4 characters) and each exit, `width` cells wide.
std::vector<std::string> MenuExitRows(int width, std::initializer_list<std::string_view> exits);

// The same rows stored in items[first] onwards.
void SetMenuExitRows(MenuItems& items, std::size_t first, int width,
                     std::initializer_list<std::string_view> exits);

}  // namespace festra
