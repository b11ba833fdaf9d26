// The five title fragments of the title line and the printed holiday list.
#pragma once

#include <string>

namespace festra {

// Fragment 1 to 5, unscrambled.
std::string TitleFragment(int number);

}  // namespace festra
