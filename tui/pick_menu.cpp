#include "tui/pick_menu.h"

namespace festra {

std::uint8_t MenuMaxRows = 10;

}  // namespace festra
