#include "tui/beep.h"

#include "platform/terminal/terminal.h"

namespace festra {

void MessageBeep() {
  CurrentTerminal().Beep(133, 100);
}
void ErrorBeep() {
  CurrentTerminal().Beep(355, 25);
}

}  // namespace festra
