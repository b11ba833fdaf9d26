#include "print/stream/print_stream.h"

#include <algorithm>

#include "print/stream/printer_code_expansion.h"
#include "util/strings.h"

namespace festra {

std::string LineForPort(std::string_view line, const PrinterSettings& settings) {
  std::string out = settings.ExtendedLines == 0 ? TranslateLineChars(line) : std::string(line);
  out = TrimRight(out) + "\r\n";
  if (out.size() > ShortStringMax) out.resize(ShortStringMax);
  return out;
}

PrintStream::PrintStream(std::span<const std::uint8_t> text, const PrinterSettings& settings,
                         const PrinterCodes& codes)
    : text_(text), settings_(settings), codes_(codes) {}

bool PrintStream::Next(PrintStep& step) {
  if (pos_ >= text_.size()) return false;
  std::size_t end = pos_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  const std::string_view text(reinterpret_cast<const char*>(text_.data() + pos_),
                              std::min(end - pos_, ShortStringMax));
  while (end < text_.size() && text_[end] != '\n') ++end;
  pos_ = end + 1;

  std::string out = ExpandPrinterCodes(text, codes_, pageBreakPending_);
  ++line_;
  step.Page = page_;
  step.Line = line_;
  if (pageBreakPending_) {
    ++page_;
    line_ = 0;
    pageBreakPending_ = false;
  } else if (line_ >= settings_.LinesPerPage) {
    ++page_;
    line_ = 0;
    out += codes_.Entry(CodeFormFeed);
    if (out.size() > ShortStringMax) out.resize(ShortStringMax);
  }
  step.Bytes = LineForPort(out, settings_);
  return true;
}

}  // namespace festra
