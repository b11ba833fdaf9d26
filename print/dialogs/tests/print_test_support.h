// Helpers for the printer tests.
#pragma once

#include <cstdint>
#include <vector>

#include "print/run_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_terminal.h"

namespace festra::testing {

// Runs each test in a fresh scratch directory with the printer settings and
// codes as a run starts.
class PrintTest : public InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    ResetPrintState();
  }
};

template <class Range>
void AppendBytes(std::vector<std::uint8_t>& out, const Range& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace festra::testing
