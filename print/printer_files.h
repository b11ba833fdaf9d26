// The printer definition files: Printer.Dft (the user's choice, one 60-byte
// record), Printer.Nme (the printer list, 53-byte records) and Printer.Cde (each
// printer's control codes, 268-byte records), and the in-memory settings and
// codes that live for the whole run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "platform/files/file_stamp.h"
#include "print/stream/printer_settings.h"

namespace festra {

inline const char* const PrinterDefaultsFile = "Printer.Dft";
inline const char* const PrinterNamesFile = "Printer.Nme";
inline const char* const PrinterCodesFile = "Printer.Cde";

constexpr std::size_t PrinterSettingsSize = 60;
constexpr std::size_t PrinterNameRecordSize = 53;
constexpr std::size_t PrinterCodeRecordSize = 268;

// "LPT1" to "LPT4", "COM1" to "COM4"; empty for any other value.
std::string PortName(std::uint8_t port);

// Serial values outside their ranges (0 = not set) become the serial form's
// defaults: 4800 baud, no parity, 7 data bits, one stop bit.
void ApplySerialDefaults(PrinterSettings& s);

// A new Printer.Dft: "Epson", code record 24, 60 lines per page, LPT1.
PrinterSettings DefaultPrinterSettings();
std::array<std::uint8_t, PrinterSettingsSize> EncodePrinterSettings(const PrinterSettings& s);
PrinterSettings DecodePrinterSettings(std::span<const std::uint8_t, PrinterSettingsSize> bytes);

// One entry of Printer.Nme.
struct PrinterNameRecord {
  std::string Name;  // at most 50 characters
  std::int16_t CodeRecord = 0;
};

std::array<std::uint8_t, PrinterNameRecordSize> EncodePrinterNameRecord(const PrinterNameRecord& r);
PrinterNameRecord DecodePrinterNameRecord(
    std::span<const std::uint8_t, PrinterNameRecordSize> bytes);

constexpr int CodeSlotCount = 18;
constexpr int CodePoolSize = 180;

struct CodeSlot {
  std::uint8_t Start = 0;  // pool position 1..180; 0 = no code
  std::uint8_t End = 0;    // last pool position; Start - 1 = empty code
};

// One printer of Printer.Cde.
struct PrinterCodeRecord {
  std::string Description;                        // bytes 0..50; the program never reads it
  std::uint8_t ExtendedLines = 0;                 // what the settings take when it is chosen
  std::array<CodeSlot, CodeSlotCount> Slots{};    // slot k is Slots[k - 1]
  std::array<std::uint8_t, CodePoolSize> Pool{};  // position p is Pool[p - 1]
};

std::array<std::uint8_t, PrinterCodeRecordSize> EncodePrinterCodeRecord(const PrinterCodeRecord& r);
PrinterCodeRecord DecodePrinterCodeRecord(
    std::span<const std::uint8_t, PrinterCodeRecordSize> bytes);
// The code of slot 1..18: empty for start 0, never more than 40 bytes, never
// beyond the pool (a slot past the pool's end keeps what lies inside it).
std::string SlotCode(const PrinterCodeRecord& r, int slot);

// The settings, the codes and the Printer.Cde record last read, for the whole run.
extern PrinterSettings CurrentPrinterSettings;
extern PrinterCodes CurrentPrinterCodes;
extern std::array<std::uint8_t, PrinterCodeRecordSize> PrinterCodeBuffer;

// Printer.Nme as read whole: record i (1..Count) starts at byte 53 * (i - 1).
struct PrinterNameList {
  std::vector<std::uint8_t> Bytes;
  int Count = 0;
  PrinterNameRecord Record(int i) const;
};

// Fills CurrentPrinterSettings from Printer.Dft, creating the file with the
// defaults when missing. A file error stops the program.
void LoadPrinterSettings();
// Writes CurrentPrinterSettings over Printer.Dft. A file error stops the
// program. A file that another program changed since it was last loaded or
// saved is not written (Changed).
SaveOutcome SavePrinterSettings();
// What reading one of the printer files met, in the order it met it.
struct PrinterFileRead {
  bool Missing = false;         // the file is not there (Printer.Cde)
  std::vector<IoError> Errors;  // each failed step, in order
  bool NoMemory = false;        // Printer.Nme: empty, or more than memory holds
  bool Kept = false;            // Printer.Nme: the list holds what was read
};

// Rebuilds CurrentPrinterCodes from the Printer.Cde record that the settings
// name: the form feed alone when the file is missing. Open, position, read and
// close each give their failure and the next step is tried all the same; a
// record that cannot be read leaves the one last read.
[[nodiscard]] PrinterFileRead ReadPrinterCodes();

struct PrinterFilesFound {
  bool Names = false;  // Printer.Nme
  bool Codes = false;  // Printer.Cde
};
[[nodiscard]] PrinterFilesFound FindPrinterFiles();

// The whole of Printer.Nme into `list`. Nothing is kept when it does not open
// (its error) or when it is empty or too big (NoMemory); a failed size or read
// is given and what came is kept.
[[nodiscard]] PrinterFileRead ReadPrinterNameFile(PrinterNameList& list);

}  // namespace festra
