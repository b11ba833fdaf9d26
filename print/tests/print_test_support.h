// Helpers for the printer tests.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_terminal.h"

namespace festra::testing {

template <class Range>
void AppendBytes(std::vector<std::uint8_t>& out, const Range& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace festra::testing
