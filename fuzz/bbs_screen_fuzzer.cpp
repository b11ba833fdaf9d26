// A screen file drawn as a caller sees it, with each BBS package's codes, in
// the ANSI and the ASCII form, and shown by F3 with its paging and its forms.
// Input: a head byte (bits 0 to 2: the BBS package of FESTRA.INI, bit 3: the
// ANSI form, bit 4: an ASCII form beside it, bit 5: graphic support), a 16-bit
// length and that many bytes of terminal input for F3, then the screen.
#include <algorithm>
#include <cstdint>
#include <string>

#include "config/config_file.h"
#include "fuzz/fuzz_support.h"
#include "screens/dialogs/screen_preview.h"
#include "screens/screen_source.h"
#include "tui/bbs_screen.h"
#include "tui/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  InputReader in({data, size});
  const std::uint8_t head = in.Byte();
  const auto keys = in.Block();
  const auto bytes = in.Rest();

  ConfigRecord config;
  config.BbsPackage = head & 7;
  const bool ansi = (head & 8) != 0;
  for (const BbsCodes codes :
       {BbsCodes::None, BbsCodes::Wildcat, BbsCodes::Renegade, BbsCodes::Pcboard}) {
    const BbsPicture picture =
        DrawBbsPicture(bytes, {.Ansi = ansi, .ClearCode = ClearScreenCode(config), .Codes = codes});
    Check(picture.Rows >= ScreenRows && picture.Rows <= BbsPictureMaxRows,
          "a picture of no screen's length");
    Check(picture.Cells.size() == static_cast<std::size_t>(picture.Rows) * ScreenCols * 2,
          "a picture's cells and rows disagree");
    ScreenBuffer screen;
    for (const int top : {1, picture.Rows - ScreenRows + 1, picture.Rows}) {
      ShowBbsPicture(picture, top, screen);
    }
  }

  // F3 over the screen, stored as an extracted file beside its other form.
  config.SourcePath = "";  // the data directory
  config.AnsiFileType = "SCR";
  config.AsciiFileType = "BBS";
  config.GraphicFileType = "RIP";
  config.GraphicSupport = (head >> 5) & 1;
  Config = config;
  WriteFile(ansi ? "FUZZ.SCR" : "FUZZ.BBS", bytes);
  if (head & 0x10) WriteFile(ansi ? "FUZZ.BBS" : "FUZZ.SCR", bytes);
  if (head & 0x20) WriteFile("FUZZ.RIP", bytes);
  testing::ResetUserInterface();
  testing::ScriptedTerminal term;
  ScriptTerminalBytes(term, keys, 400);
  ScriptEscapes(term, 2);
  RunDialog([&] {
    const ScreenBuffer before = Screen;
    ShowScreenFile(ansi ? "FUZZ.SCR" : "FUZZ.BBS");
    Check(Screen == before, "F3 left the list changed");
  });
  return 0;
}
