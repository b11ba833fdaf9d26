// The calendar date of the run: read once at start-up, never again.
#pragma once

#include "core/date.h"

namespace festra {

extern DateRecord Today;

}  // namespace festra
