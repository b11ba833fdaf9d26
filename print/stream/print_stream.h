// The byte stream of a print job, the one thing its port receives, made from
// the text of the file to print, the chosen printer's codes and the settings,
// a line at a time and with no screen: the lines of the file (cut to 255
// characters), their code names replaced by codes, pages counted (a form feed
// after lines-per-page lines, a new page at [FF]), box characters made plain
// for a printer that cannot print them, trailing blanks dropped and CR LF
// added, all of it cut to 255 characters.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "print/stream/printer_settings.h"

namespace festra {

// What one line of the file sends, and the page and line the progress shows
// for it (the page it ends, when it ends one).
struct PrintStep {
  std::string Bytes;
  std::uint16_t Page = 1;
  std::uint16_t Line = 0;
};

// The bytes a line whose codes are expanded sends: its box characters made
// plain when the settings' extended lines is 0 (codes included), without
// trailing blanks, with CR LF, at most 255 characters.
std::string LineForPort(std::string_view line, const PrinterSettings& settings);

class PrintStream {
 public:
  // `text` must outlive the stream.
  PrintStream(std::span<const std::uint8_t> text, const PrinterSettings& settings,
              const PrinterCodes& codes);
  // The next line's step; false when every line has been made. A line ends
  // at LF, its text at the first CR or LF; a last line without one counts.
  bool Next(PrintStep& step);

 private:
  std::span<const std::uint8_t> text_;
  std::size_t pos_ = 0;
  PrinterSettings settings_;
  PrinterCodes codes_;
  std::uint16_t page_ = 1;
  std::uint16_t line_ = 0;  // lines made on the current page
  bool pageBreakPending_ = false;
};

}  // namespace festra
