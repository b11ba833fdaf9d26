// The printer settings and codes a print job is made with, as plain values:
// the chosen port, lines per page, whether box characters are sent as they
// are, the serial values, and the chosen printer's control codes. How they
// are kept in Printer.Dft and Printer.Cde is printer_files.h's business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace festra {

constexpr std::size_t PrinterNameMax = 50;
constexpr std::size_t PrinterCodeMax = 40;

enum PrinterPort : std::uint8_t {
  PortLpt1 = 0,
  PortLpt2 = 1,
  PortLpt3 = 2,
  PortLpt4 = 3,
  PortCom1 = 4,
  PortCom2 = 5,
  PortCom3 = 6,
  PortCom4 = 7,
};

inline bool IsComPort(std::uint8_t port) {
  return port >= PortCom1 && port <= PortCom4;
}

// Printer.Dft, whole. The serial values are 0 ("not set") or 1-based indexes:
// baud 1..8 = 110, 150, 300, 600, 1200, 2400, 4800, 9600; parity 1..3 = None,
// Odd, Even; data bits 1..4 = 5..8; stop bits 1..2 = One, Two.
struct PrinterSettings {
  std::string Name;                // at most 50 characters, as listed in Printer.Nme
  std::int16_t CodeRecord = 0;     // record of Printer.Cde, from 0
  std::uint8_t ExtendedLines = 0;  // 1: box characters are sent as they are
  std::uint8_t LinesPerPage = 0;
  std::uint8_t Port = PortLpt1;  // PrinterPort
  std::uint8_t BaudRate = 0;
  std::uint8_t Parity = 0;
  std::uint8_t DataBits = 0;
  std::uint8_t StopBits = 0;
  bool operator==(const PrinterSettings&) const = default;
};

// The code names of the printed text and the entry each one sends.
enum PrinterCodeEntry : int {
  CodeFormFeed = 1,           // FF
  CodeBoldOn = 2,             // BON
  CodeBoldOff = 3,            // BOFF
  CodeCondensedOn = 4,        // CON
  CodeCondensedOff = 5,       // COFF
  CodeUnderlineOn = 6,        // UON
  CodeUnderlineOff = 7,       // UOFF
  CodeDoubleWidthOn = 8,      // DWON
  CodeDoubleWidthOff = 9,     // DWOFF
  CodeLpi6 = 10,              // LPI6
  CodeLpi8 = 11,              // LPI8
  CodeLetterQualityOn = 12,   // LQOn
  CodeLetterQualityOff = 13,  // LQOff
};

constexpr int PrinterCodeEntries = 16;

// The codes of the chosen printer: entries 1..16, each 0 to 40 bytes.
struct PrinterCodes {
  std::array<std::string, PrinterCodeEntries> Entries;  // entry k is Entries[k - 1]
  const std::string& Entry(int k) const { return Entries[static_cast<std::size_t>(k - 1)]; }
  std::string& Entry(int k) { return Entries[static_cast<std::size_t>(k - 1)]; }
};

}  // namespace festra
