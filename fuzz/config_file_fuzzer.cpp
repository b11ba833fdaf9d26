// FESTRA.INI as start-up and the configuration editor find it: loaded, its
// record written back unchanged, and the editor's menu shown with the file's
// values and driven by the rest of the input.
// Input: a 16-bit length and that many bytes of terminal input, then the file.
#include <cstdint>

#include "config/config_file.h"
#include "config/dialogs/config_editor.h"
#include "config/run_state.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  InputReader in({data, size});
  const auto keys = in.Block();
  WriteFile(ConfigFileName, in.Rest());

  testing::ResetUserInterface();
  testing::ScriptedTerminal term;
  ResetConfigState();
  RunDialog([] { LoadConfig(); });
  // What is read is what would be written.
  Check(DecodeConfigRecord(EncodeConfigRecord(Config)) == Config,
        "the configuration does not survive a save");

  ScriptTerminalBytes(term, keys);
  RunDialog([] { EditConfiguration(); });
  return 0;
}
