// One slot of a menu's item array: a length byte and up to 80 characters in
// bytes 0..80, and bytes 81..85 that belong to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace festra {

struct MenuItemText {
  std::array<std::uint8_t, 86> Bytes{};

  std::string Text() const {
    const std::size_t len = Bytes[0] > 80 ? 80 : Bytes[0];
    return std::string(reinterpret_cast<const char*>(Bytes.data() + 1), len);
  }
  void SetText(std::string_view text) {
    const std::size_t len = text.size() > 80 ? 80 : text.size();
    Bytes[0] = static_cast<std::uint8_t>(len);
    for (std::size_t i = 0; i < len; ++i) Bytes[1 + i] = static_cast<std::uint8_t>(text[i]);
  }
  // The caller's bytes 81..85 (the holiday list keeps a record number there).
  std::uint8_t* Extra() { return Bytes.data() + 81; }
  const std::uint8_t* Extra() const { return Bytes.data() + 81; }
};

// Items are numbered from 1 in the menus: item i is element i - 1.
using MenuItems = std::vector<MenuItemText>;

}  // namespace festra
