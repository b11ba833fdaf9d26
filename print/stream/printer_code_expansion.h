// The text of a printed line as the printer gets it: code names in square
// brackets become the chosen printer's control codes, and box-drawing
// characters become plain ones for printers that cannot print them.
#pragma once

#include <string>
#include <string_view>

#include "print/stream/printer_settings.h"

namespace festra {

// Replaces "[BON]", "[FF]" and the other code names (any case) by their codes;
// a bracketed name that is no code name is dropped. [FF] sets
// `pageBreakPending`. A "[" with no "]" after it and the rest of the line are
// kept as text. The result is at most 255 characters.
std::string ExpandPrinterCodes(std::string_view line, const PrinterCodes& codes,
                               bool& pageBreakPending);

// The line with the characters 0xB3 to 0xDA replaced by "|", "-", "=" or "+".
std::string TranslateLineChars(std::string_view line);

}  // namespace festra
