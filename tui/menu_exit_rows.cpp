#include "tui/menu_exit_rows.h"

#include "util/strings.h"

namespace festra {

namespace {

constexpr char SeparatorChar = '\xC4';  // ─

}  // namespace

std::vector<std::string> MenuExitRows(int width, std::initializer_list<std::string_view> exits) {
  std::vector<std::string> rows;
  rows.push_back(Replicate(SeparatorChar, width));
  for (const std::string_view exit : exits) rows.push_back(CenterText(exit, width));
  return rows;
}

void SetMenuExitRows(MenuItems& items, std::size_t first, int width,
                     std::initializer_list<std::string_view> exits) {
  const std::vector<std::string> rows = MenuExitRows(width, exits);
  for (std::size_t i = 0; i < rows.size() && first + i < items.size(); ++i)
    items[first + i].SetText(rows[i]);
}

}  // namespace festra
