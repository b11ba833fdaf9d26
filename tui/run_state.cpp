#include "tui/run_state.h"

#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"

namespace festra {

void ResetTuiState() {
  Screen = ScreenBuffer{};
  Cursor = CursorState{};
  ColourDisplay = false;
  ColourScheme = MonochromeScheme;
  MenuMaxRows = 10;
  ResetInputState();
}

}  // namespace festra
