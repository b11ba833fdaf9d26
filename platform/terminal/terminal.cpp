/*
 * Keeps one process-wide terminal pointer, which must be set before it is fetched.
 */
#include "platform/terminal/terminal.h"

#include <cstdio>
#include <cstdlib>

namespace festra {

namespace {
// Not owned: nothing here deletes it, so the object must outlive its use.
Terminal* current = nullptr;
}

Terminal& CurrentTerminal() {
  if (current == nullptr) {
    std::fputs("festra: no terminal set up\n", stderr);
    std::abort();
  }
  return *current;
}

void SetTerminal(Terminal* terminal) {
  current = terminal;
}

}  // namespace festra
