#include "platform/locale/locale_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

namespace festra {

std::string LocaleCodeset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    codeset = nl_langinfo(CODESET);
  } else {
    // A locale that is named but not installed: its name still tells the character set.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == '\0') continue;
      const std::string_view v = value;
      const auto dot = v.find('.');
      if (dot != std::string_view::npos) codeset = v.substr(dot + 1, v.find('@') - dot - 1);
      break;
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset.empty() ? "ANSI_X3.4-1968" : codeset;
}

std::string Cp437ToLocaleText(std::string_view cp437, const TerminalCharset& charset) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    const Glyph& glyph = charset.Show(byte);
    if (glyph.Graphics || glyph.Inverse)
      out += AsciiStandIn(byte);
    else
      out += glyph.Bytes;
  }
  return out;
}

}  // namespace festra
