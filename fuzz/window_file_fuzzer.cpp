// fPrint.WIN as the printer forms read it: a window opened over a busy screen
// and restored.
// Input: the window number, then the file.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "tui/screen.h"
#include "tui/window_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  InputReader in({data, size});
  const std::uint8_t number = in.Byte();
  WriteFile("fPrint.WIN", in.Rest());

  testing::ResetUserInterface(number & 1);
  testing::ScriptedTerminal term(number & 1);
  for (std::size_t i = 0; i < Screen.Bytes.size(); ++i)
    Screen.Bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const ScreenBuffer before = Screen;

  WindowSaveArea save{};
  bool opened = false;
  RunDialog([&] {
    OpenWindow(number, "fPrint", save);
    opened = true;
  });
  if (!opened) {
    Check(Screen == before, "a window that did not open changed the screen");
    return 0;
  }
  const int x1 = save[0], y1 = save[1], x2 = save[2], y2 = save[3];
  for (int row = 1; row <= ScreenRows; ++row)
    for (int col = 1; col <= ScreenCols; ++col) {
      if (col >= x1 && col <= x2 && row >= y1 && row <= y2) continue;
      Check(Screen.Char(col, row) == before.Char(col, row) &&
                Screen.Attr(col, row) == before.Attr(col, row),
            "a window drew outside its rectangle");
    }
  RestoreWindow(save);
  Check(Screen == before, "restoring a window did not bring back the screen");
  return 0;
}
