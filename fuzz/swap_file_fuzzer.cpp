// FESTRA.SWP as the swap editor finds it: loaded, a target's swap screens
// closed up, and the editor's three menus shown with the file's texts, then
// driven by the rest of the input.
// Input: the target (1 to 20), a 16-bit length and that many bytes of
// terminal input, then the file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "swap/dialogs/swap_editor.h"
#include "swap/swap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  InputReader in({data, size});
  const int n = in.Byte() % TargetFileCount + 1;
  const auto keys = in.Block();
  WriteFile(SwapFileName, in.Rest());

  testing::ResetUserInterface();
  {
    testing::ScriptedTerminal term;
    auto db = std::make_unique<SwapDatabase>();
    RunDialog([&] { LoadSwapFile(*db); });
    // What is read is what would be written: decoding the encoded record again
    // gives the same database.
    auto bytes = std::make_unique<std::array<std::uint8_t, SwapDatabaseSize>>();
    EncodeSwapDatabase(*db, *bytes);
    Check(DecodeSwapDatabase(*bytes) == *db, "the swap database does not survive a save");

    const auto screens = db->Target(n).SwapScreens;
    CompactSwapScreens(*db, n);
    std::vector<std::string> named;
    for (const auto& s : screens)
      if (!s.empty()) named.push_back(s);
    const auto& packed = db->Target(n).SwapScreens;
    for (std::size_t i = 0; i < packed.size(); ++i)
      Check(i < named.size() ? packed[i] == named[i] : packed[i].empty(),
            "closing up the swap screens moved or lost a name");
  }

  // The editor: target n, its settings, its swap screens, then the input.
  testing::ResetUserInterface();
  testing::ScriptedTerminal term;
  for (int i = 1; i < n; ++i) term.Key(KeyDown);
  term.Key(KeyEnter);
  for (int i = 1; i < 7; ++i) term.Key(KeyDown);
  term.Key(KeyEnter);
  ScriptTerminalBytes(term, keys);
  RunDialog([] { EditSwapDatabase(); });
  return 0;
}
