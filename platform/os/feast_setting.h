// FESTRA_FEASTS: whether the table holidays keep to the year table alone.
#pragma once

#include <string>

namespace festra {

// True when FESTRA_FEASTS is "table" (the year table alone, for a swapper
// that knows only that); false when it is unset, empty or "computed". Any
// other value fills `error` and gives false.
bool ReadTableOnlyFeasts(std::string& error);

}  // namespace festra
