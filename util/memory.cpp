#include "util/memory.h"

namespace festra {

namespace {
int failAfter = -1;
}

bool AllocationAllowed() {
  if (failAfter < 0) return true;
  if (failAfter == 0) {
    failAfter = -1;
    return false;
  }
  --failAfter;
  return true;
}

void FailAllocationAfter(int skip) {
  failAfter = skip;
}
void ClearAllocationFailure() {
  failAfter = -1;
}

}  // namespace festra
