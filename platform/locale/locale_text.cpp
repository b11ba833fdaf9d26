#include "platform/locale/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/cp437.h"

namespace festra {

namespace {

constexpr char Unknown = '?';  // a character code page 437 lacks, or a byte that is no text

unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

// UTF-8 text in code page 437.
std::string Utf8TextToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = Byte(utf8[i]);
    if (lead < 0x80) {
      out += utf8[i++];
      continue;
    }
    const std::size_t len = lead >= 0xC2 && lead <= 0xDF   ? 2
                            : lead >= 0xE0 && lead <= 0xEF ? 3
                            : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                           : 0;
    char32_t cp = lead & (0x7F >> len);
    std::size_t k = 1;
    for (; k < len && i + k < utf8.size() && (Byte(utf8[i + k]) & 0xC0) == 0x80; ++k)
      cp = cp << 6 | (Byte(utf8[i + k]) & 0x3F);
    i += k;
    const bool valid = len != 0 && k == len && !(len == 3 && cp < 0x800) &&
                       !(len == 4 && cp < 0x10000) && cp <= 0x10FFFF &&
                       !(cp >= 0xD800 && cp <= 0xDFFF);
    const auto byte = valid ? UnicodeToCp437(cp) : std::nullopt;
    out += byte ? static_cast<char>(*byte) : Unknown;
  }
  return out;
}

// Text in the set `name` as UTF-8, each byte that is no text in it a '?';
// nothing when the C library does not know the set.
std::optional<std::string> ToUtf8(std::string_view text, const std::string& name) {
  const iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(text);
  std::string out;
  char* src = in.data();
  std::size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char buf[256];
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    const std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    out += Unknown;  // not text in the set, or cut off at the end
    ++src;
    --srcLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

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

std::string LocaleTextToCp437(std::string_view text, std::string_view codeset) {
  const TerminalCharset charset = TerminalCharset::Named(codeset);
  switch (charset.kind()) {
    case TerminalCharset::Kind::Utf8:
      return Utf8TextToCp437(text);
    case TerminalCharset::Kind::Cp437:
      return std::string(text);
    case TerminalCharset::Kind::SingleByte:
      break;
  }
  if (auto utf8 = ToUtf8(text, charset.Name())) return Utf8TextToCp437(*utf8);
  // A set the library does not know: ASCII.
  std::string out(text);
  for (char& c : out)
    if (Byte(c) >= 0x80) c = Unknown;
  return out;
}

}  // namespace festra
