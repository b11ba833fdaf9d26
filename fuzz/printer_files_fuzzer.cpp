// Printer.Dft, Printer.Nme and Printer.Cde as printing and the printer set-up
// read them: the settings, the printer menu, the codes of every listed printer,
// and the set-up dialog driven by the rest of the input.
// Input: a flags byte (bits 0 to 2: Printer.Dft, Printer.Nme, Printer.Cde
// missing), Printer.Dft and Printer.Nme each as a 16-bit length and its bytes,
// a 16-bit length and that many bytes of terminal input, then Printer.Cde.
#include <algorithm>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "print/dialogs/printer_file_reports.h"
#include "print/dialogs/printer_menu.h"
#include "print/dialogs/printer_setup_dialog.h"
#include "print/printer_files.h"
#include "print/run_state.h"

namespace {

void PlaceFile(const char* name, bool missing, std::span<const std::uint8_t> bytes) {
  if (missing)
    festra::fuzz::RemoveFile(name);
  else
    festra::fuzz::WriteFile(name, bytes);
}

void CheckCodes() {
  using namespace festra;
  for (const auto& code : CurrentPrinterCodes.Entries)
    fuzz::Check(code.size() <= PrinterCodeMax, "a printer code longer than 40 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  static const bool window = CopySample("fPrint.WIN");
  Check(window, "no sample fPrint.WIN (set FESTRA_SAMPLES)");
  InputReader in({data, size});
  const std::uint8_t flags = in.Byte();
  PlaceFile(PrinterDefaultsFile, flags & 1, in.Block());
  PlaceFile(PrinterNamesFile, flags & 2, in.Block());
  const auto keys = in.Block();
  PlaceFile(PrinterCodesFile, flags & 4, in.Rest());
  ResetPrintState();

  testing::ResetUserInterface();
  {
    testing::ScriptedTerminal term;
    ScriptEscapes(term, 8);
    RunDialog([&] {
      LoadPrinterSettings();
      PrinterMenu menu;
      if (BuildPrinterMenu(menu)) {
        Check(menu.Count >= 1 && menu.Count <= std::min(menu.Names.Count, PrinterMenuMax),
              "the printer menu lists more than the file holds");
        Check(menu.Choice <= menu.Count, "the printer menu's choice is not one of its items");
      }
      LoadPrinterCodes();
      CheckCodes();
      // Every printer the menu offers, as choosing it would load its codes.
      for (int i = 1; i <= std::min(menu.Count, 16); ++i) {
        CurrentPrinterSettings.CodeRecord = menu.Names.Record(i).CodeRecord;
        LoadPrinterCodes();
        CheckCodes();
      }
    });
  }

  testing::ResetUserInterface();
  testing::ScriptedTerminal term;
  ScriptTerminalBytes(term, keys);
  RunDialog([] { PrinterSetupDialog(); });
  return 0;
}
