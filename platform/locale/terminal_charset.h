// The character set the terminal shows and sends, and how each code page 437
// character is shown in it: UTF-8; code page 437 itself; or a single-byte set
// such as ISO-8859-1 or ASCII, where a character the set has is sent as its
// own byte, lines and frames are drawn with the DEC special graphics set, and
// everything else gets an ASCII stand-in, so that no byte leaves the program
// that the terminal cannot show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace festra {

// How one code page 437 character is sent.
struct Glyph {
  std::string Bytes;      // the bytes, in the set below
  bool Graphics = false;  // in the DEC special graphics set (ESC ( 0), else in the normal one
  bool Inverse = false;   // a solid block: a blank in the attribute's colours swapped
};

class TerminalCharset {
 public:
  enum class Kind { Utf8, Cp437, SingleByte };

  TerminalCharset() : TerminalCharset(Kind::Utf8, "UTF-8") {}
  // The set of a locale's codeset name (nl_langinfo(CODESET)) or of a setting:
  // any spelling of UTF-8, of code page 437 ("CP437", "IBM437", "437"), or a
  // single-byte set the C library's iconv knows; ASCII when it knows none.
  static TerminalCharset Named(std::string_view codeset);
  // The set a setting names. ASCII named there means plain ASCII, lines and
  // frames too ('+', '-', '|'), for a terminal that drops the DEC special
  // graphics set (luit, which xterm starts by itself in some locales).
  static TerminalCharset Setting(std::string_view name);

  Kind kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  const Glyph& Show(std::uint8_t cp437) const { return out_[cp437]; }
  // The code page 437 byte of a byte from 0x80 that the terminal sends in a
  // single-byte set or code page 437; nothing when code page 437 lacks it.
  std::optional<std::uint8_t> Typed(std::uint8_t byte) const;

 private:
  TerminalCharset(Kind kind, std::string name);
  void BuildSingleByte(std::string_view iconvName, bool lineGraphics);

  Kind kind_;
  std::string name_;
  std::array<Glyph, 256> out_;
  std::array<std::int16_t, 128> in_{};  // bytes 0x80..0xFF: code page 437 byte, -1 none
};

// The ASCII stand-in of a code page 437 character (a letter without its accent,
// '^' for an upward arrow); itself for ASCII characters.
char AsciiStandIn(std::uint8_t cp437);

}  // namespace festra
