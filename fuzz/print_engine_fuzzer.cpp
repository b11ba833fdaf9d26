// Lines of Print.Tmp as the print engine prints them: code names expanded,
// box-drawing characters translated, and the whole file sent to ports that
// keep what they get (and now and then refuse, as a printer out of paper does).
// Input: Printer.Dft's 60 bytes, one Printer.Cde record (268 bytes), the port
// refusals (bits 0 to 3), a 16-bit length and that many bytes of terminal
// input (answers to the engine's questions), then Print.Tmp.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "print/dialogs/print_engine.h"
#include "print/dialogs/print_job.h"
#include "print/dialogs/printer_file_reports.h"
#include "print/stream/printer_code_expansion.h"
#include "print/printer_files.h"

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> Fixed(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, N> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  InputReader in({data, size});
  const auto settings = Fixed<PrinterSettingsSize>(in.Bytes(PrinterSettingsSize));
  const auto record = Fixed<PrinterCodeRecordSize>(in.Bytes(PrinterCodeRecordSize));
  const std::uint8_t refusals = in.Byte();
  const auto keys = in.Block();
  const auto spool = in.Rest();
  WriteFile(PrinterCodesFile, record);
  WriteFile(SpoolFileName, spool);

  testing::ResetUserInterface();
  testing::ScriptedTerminal term;
  CurrentPrinterSettings = DecodePrinterSettings(settings);
  CurrentPrinterSettings.CodeRecord = 0;
  PrinterCodeBuffer.fill(0);
  LoadPrinterCodes();
  for (const auto& code : CurrentPrinterCodes.Entries)
    Check(code.size() <= PrinterCodeMax, "a printer code longer than 40 bytes");

  // Line by line, as the engine reads them.
  std::size_t lines = 0;
  for (std::size_t at = 0; at < spool.size() && lines < 200; ++lines) {
    std::size_t end = at;
    while (end < spool.size() && spool[end] != '\n') ++end;
    std::string line(spool.begin() + static_cast<std::ptrdiff_t>(at),
                     spool.begin() + static_cast<std::ptrdiff_t>(end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    bool pageBreak = false;
    const std::string expanded = ExpandPrinterCodes(line, CurrentPrinterCodes, pageBreak);
    Check(expanded.size() <= 255, "an expanded line longer than 255 characters");
    const std::string plain = TranslateLineChars(expanded);
    Check(plain.size() == expanded.size(), "translation changed the line's length");
    for (unsigned char c : plain) Check(c < 0xB3 || c > 0xDA, "a box-drawing character kept");
  }

  MemoryPorts ports(refusals);
  SetPrinterPorts(&ports);
  ScriptTerminalBytes(term, keys);
  RunDialog([] { SendFileToPrinter(SpoolFileName); });
  SetPrinterPorts(nullptr);
  return 0;
}
