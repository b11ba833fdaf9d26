#include "platform/locale/terminal_charset.h"

#include <iconv.h>

#include <cerrno>

#include "core/cp437.h"

namespace festra {

namespace {

// Stand-ins for bytes 0x00 to 0x1F, whose glyphs a terminal would take as controls.
constexpr char LowStandIn[] = " @@*****#oOmfdd*><|!PS_|^v><L-^v";
static_assert(sizeof(LowStandIn) == 33);

// Bytes 0x80 to 0xFF: letters without their accents, lines as + - | =, and the
// shades from light to dark as ' ', ':', '#'.
constexpr char HighStandIn[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    " :#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "asGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof(HighStandIn) == 129);

// The DEC special graphics character of a line or frame character (double lines
// drawn single), or of the few other signs the set has; 0 when it has none.
char DecGraphic(std::uint8_t b) {
  switch (b) {
    case 0xDA:
    case 0xC9:
    case 0xD6:
    case 0xD5:
      return 'l';  // top-left corners
    case 0xBF:
    case 0xBB:
    case 0xB7:
    case 0xB8:
      return 'k';  // top-right corners
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4:
      return 'm';  // bottom-left corners
    case 0xD9:
    case 0xBC:
    case 0xBD:
    case 0xBE:
      return 'j';  // bottom-right corners
    case 0xC4:
    case 0xCD:
      return 'q';  // horizontal lines
    case 0xB3:
    case 0xBA:
      return 'x';  // vertical lines
    case 0xC3:
    case 0xCC:
    case 0xC7:
    case 0xC6:
      return 't';  // tees pointing right
    case 0xB4:
    case 0xB9:
    case 0xB6:
    case 0xB5:
      return 'u';  // tees pointing left
    case 0xC2:
    case 0xCB:
    case 0xD2:
    case 0xD1:
      return 'w';  // tees pointing down
    case 0xC1:
    case 0xCA:
    case 0xD0:
    case 0xCF:
      return 'v';  // tees pointing up
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8:
      return 'n';  // crossings
    case 0x04:
      return '`';  // diamond
    case 0xF8:
      return 'f';  // degree
    case 0xF1:
      return 'g';  // plus-minus
    case 0xF3:
      return 'y';  // less or equal
    case 0xF2:
      return 'z';  // greater or equal
    case 0xE3:
      return '{';  // pi
    case 0x9C:
      return '}';  // pound
    case 0x07:
    case 0xF9:
    case 0xFA:
      return '~';  // bullet, centred dots
    default:
      return 0;
  }
}

bool IsBlock(std::uint8_t b) {
  return b >= 0xDB && b <= 0xDF;
}

// A line or frame character in plain ASCII, from its DEC graphics class; 0
// for the other signs of that set.
char AsciiLine(char dec) {
  switch (dec) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'l':
    case 'k':
    case 'm':
    case 'j':
    case 't':
    case 'u':
    case 'v':
    case 'w':
    case 'n':
      return '+';
    default:
      return 0;
  }
}

// The name without case, '-' and '_': "utf8", "iso88591".
std::string Plain(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '-' && c != '_') out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c);
  return out;
}

// One conversion with iconv, without the locale: `from` bytes to `to` bytes.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The whole of `in` converted, or nothing when any of it cannot be.
  std::optional<std::string> Convert(std::string in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buf[16];
    char* src = in.data();
    std::size_t srcLeft = in.size();
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return {};
    return std::string(buf, static_cast<std::size_t>(dst - buf));
  }

 private:
  iconv_t cd_;
};

}  // namespace

char AsciiStandIn(std::uint8_t b) {
  if (b < 0x20) return LowStandIn[b];
  if (b == 0x7F) return '^';
  if (b < 0x80) return static_cast<char>(b);
  return HighStandIn[b - 0x80];
}

TerminalCharset::TerminalCharset(Kind kind, std::string name)
    : kind_(kind), name_(std::move(name)) {
  in_.fill(-1);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    Glyph& g = out_[b];
    if (kind_ == Kind::Utf8) {
      g.Bytes = Cp437ToUtf8(byte);
    } else if (b < 0x20 || b == 0x7F) {
      g.Bytes = std::string(1, AsciiStandIn(byte));
    } else if (b == 0x9B) {
      g.Bytes = "c";  // the Linux console reads this byte as CSI
    } else {
      g.Bytes = std::string(1, static_cast<char>(byte));
    }
  }
  if (kind_ == Kind::Cp437)
    for (int b = 0x80; b < 0x100; ++b) in_[b - 0x80] = static_cast<std::int16_t>(b);
}

TerminalCharset TerminalCharset::Named(std::string_view codeset) {
  const std::string plain = Plain(codeset);
  if (plain.empty() || plain == "utf8") return TerminalCharset(Kind::Utf8, "UTF-8");
  if (plain == "cp437" || plain == "ibm437" || plain == "437" || plain == "cspc8codepage437")
    return TerminalCharset(Kind::Cp437, "CP437");
  TerminalCharset set(Kind::SingleByte, std::string(codeset));
  set.BuildSingleByte(codeset, true);
  return set;
}

TerminalCharset TerminalCharset::Setting(std::string_view name) {
  const std::string plain = Plain(name);
  if (plain != "ascii" && plain != "usascii" && plain != "ansix3.41968") return Named(name);
  TerminalCharset set(Kind::SingleByte, "ANSI_X3.4-1968");
  set.BuildSingleByte("ANSI_X3.4-1968", false);
  return set;
}

void TerminalCharset::BuildSingleByte(std::string_view iconvName, bool lineGraphics) {
  const std::string name(iconvName);
  Converter out(name.c_str(), "UTF-8");
  Converter in("UTF-8", name.c_str());
  if (!out.ok() || !in.ok()) name_ = "ANSI_X3.4-1968";  // a set the library does not know: ASCII
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t cp = Cp437ToUnicode(byte);
    Glyph& g = out_[b];
    g = Glyph{};
    if (cp >= 0x20 && cp <= 0x7E) {
      g.Bytes = std::string(1, static_cast<char>(cp));
      continue;
    }
    if (out.ok()) {
      std::string utf8;
      AppendUtf8(utf8, cp);
      // Only a single byte: multi-byte sets keep to ASCII here. A code page
      // 437 character is never a C1 control, so a byte from 0x80 to 0x9F is a
      // glyph of the set (KOI8-R has its lines, blocks and shades there),
      // except 0x9B, which the Linux console reads as CSI whatever the set.
      if (auto own = out.Convert(utf8); own && own->size() == 1 &&
                                        static_cast<unsigned char>((*own)[0]) >= 0x80 &&
                                        static_cast<unsigned char>((*own)[0]) != 0x9B) {
        g.Bytes = *own;
        continue;
      }
    }
    const char dec = DecGraphic(byte);
    if (dec != 0 && lineGraphics) {
      g.Bytes = std::string(1, dec);
      g.Graphics = true;
    } else if (dec != 0 && AsciiLine(dec) != 0) {
      g.Bytes = std::string(1, AsciiLine(dec));
    } else if (IsBlock(byte)) {
      g.Bytes = " ";
      g.Inverse = true;
    } else {
      g.Bytes = std::string(1, AsciiStandIn(byte));
    }
  }
  if (!in.ok()) return;
  for (int b = 0xA0; b < 0x100; ++b) {
    const auto typed = in.Convert(std::string(1, static_cast<char>(b)));
    if (!typed) continue;
    const std::string cp437 = Utf8ToCp437(*typed);
    if (cp437.size() == 1 && static_cast<unsigned char>(cp437[0]) >= 0x80)
      in_[b - 0x80] = static_cast<unsigned char>(cp437[0]);
  }
}

std::optional<std::uint8_t> TerminalCharset::Typed(std::uint8_t byte) const {
  if (byte < 0x80 || in_[byte - 0x80] < 0) return std::nullopt;
  return static_cast<std::uint8_t>(in_[byte - 0x80]);
}

}  // namespace festra
