// The five value menus of the printer forms: port, baud rate, parity, data bits
// and stop bits. Each is a form field: it opens on Enter, stores the chosen
// value when it ends with Enter, and hands back the key in `key`.
#pragma once

#include <cstdint>

#include "core/keys.h"

namespace festra {

void SelectPort(std::uint8_t& value, KeyCode& key);      // 0..7
void SelectBaudRate(std::uint8_t& value, KeyCode& key);  // 1..8
void SelectParity(std::uint8_t& value, KeyCode& key);    // 1..3
void SelectDataBits(std::uint8_t& value, KeyCode& key);  // 1..4
void SelectStopBits(std::uint8_t& value, KeyCode& key);  // 1..2

}  // namespace festra
