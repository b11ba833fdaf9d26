#include "print/stream/printer_code_expansion.h"

#include <algorithm>

#include "util/strings.h"

namespace festra {

namespace {

struct CodeName {
  const char* Name;
  int Entry;
};

constexpr CodeName CodeNames[] = {
    {"FF", CodeFormFeed},
    {"BON", CodeBoldOn},
    {"BOFF", CodeBoldOff},
    {"CON", CodeCondensedOn},
    {"COFF", CodeCondensedOff},
    {"UON", CodeUnderlineOn},
    {"UOFF", CodeUnderlineOff},
    {"DWON", CodeDoubleWidthOn},
    {"DWOFF", CodeDoubleWidthOff},
    {"LPI6", CodeLpi6},
    {"LPI8", CodeLpi8},
    {"LQON", CodeLetterQualityOn},
    {"LQOFF", CodeLetterQualityOff},
};

// Only this many characters of a name are compared, so a longer name, cut to
// it, matches none of the names above.
constexpr std::size_t NameCompared = 6;

// In the order 0xB3 to 0xDA: vertical stems become "|", single horizontals and
// their corners "-", double ones "=", crossings "+".
constexpr std::string_view BoxReplacements = "||||-=||==-=----|-+||====|=+=-=--==-++--";
static_assert(BoxReplacements.size() == 0xDA - 0xB3 + 1);

void AppendCapped(std::string& out, std::string_view text) {
  const std::size_t room = ShortStringMax - std::min(out.size(), ShortStringMax);
  out.append(text.substr(0, std::min(room, text.size())));
}

}  // namespace

std::string ExpandPrinterCodes(std::string_view line, const PrinterCodes& codes,
                               bool& pageBreakPending) {
  std::string out;
  while (!line.empty()) {
    const std::size_t open = line.find('[');
    if (open == std::string_view::npos) {
      AppendCapped(out, line);
      break;
    }
    if (open > 0) {
      AppendCapped(out, line.substr(0, open));
      line.remove_prefix(open);
      continue;
    }
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) {
      // No name can end here: the rest of the line is text.
      AppendCapped(out, line);
      break;
    }
    const std::string name = UpperCase(line.substr(1, std::min(close - 1, NameCompared)));
    for (const CodeName& code : CodeNames) {
      if (name == code.Name) {
        AppendCapped(out, codes.Entry(code.Entry));
        if (code.Entry == CodeFormFeed) pageBreakPending = true;
        break;
      }
    }
    line.remove_prefix(close + 1);
  }
  return out;
}

std::string TranslateLineChars(std::string_view line) {
  std::string out(line);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0xB3 && u <= 0xDA) c = BoxReplacements[u - 0xB3];
  }
  return out;
}

}  // namespace festra
