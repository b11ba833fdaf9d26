#include "platform/locale/locale_text.h"

#include <gtest/gtest.h>

#include <string>

namespace festra {
namespace {

// A command's messages in the locale's set: every character code page 437 has
// is kept, and each other one, or each byte that is no text in the set, is a '?'.
TEST(LocaleText, LocaleTextBecomesCodePage437WithTheRestMarked) {
  const struct {
    const char* codeset;
    std::string text, cp437;
  } cases[] = {
      {"UTF-8", "lp: Ger\xC3\xA4t \xE2\x80\x9Cx\xE2\x80\x9D fehlt", "lp: Ger\x84t ?x? fehlt"},
      {"UTF-8",
       "lp: 25\xC2\xB0"
       "C, \xE2\x82\xAC",
       "lp: 25\xF8"
       "C, ?"},
      {"UTF-8", "\xC3(\xE0\x80\xAF\xED\xA0\x80\xFF!",
       "?(?"
       "?"
       "?!"},  // broken, overlong, surrogate
      {"ISO-8859-1", "lp: Ger\xE4t fehlt \xA4", "lp: Ger\x84t fehlt ?"},
      {"ANSI_X3.4-1968", "lp: Ger\xE4t fehlt", "lp: Ger?t fehlt"},
      {"CP437", "lp: Ger\x84t fehlt", "lp: Ger\x84t fehlt"},
      // KOI8-R: the signs, lines and blocks that code page 437 has, partly in
      // 0x80 to 0x9F; its Cyrillic letters, which code page 437 lacks
      {"KOI8-R",
       "lp: 25\x9C"
       "C",
       "lp: 25\xF8"
       "C"},
      {"KOI8-R", "\x98\x99\x9E\x9F\x9D\x96\x97\x94", "\xF3\xF2\xFA\xF6\xFD\xFB\xF7\xFE"},
      {"KOI8-R", "\x80\x81\x82\xA0\x90\x8D", "\xC4\xB3\xDA\xCD\xB0\xDB"},
      {"KOI8-R", "lp: \xF0\xD2\xC9\xCE\xD4\xC5\xD2", "lp: ???????"},
      {"EUC-JP", "lp: \xA4\xA2!", "lp: ?!"},  // one mark a character
      {"NO-SUCH-SET", "lp: Ger\xE4t", "lp: Ger?t"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocaleTextToCp437(c.text, c.codeset), c.cp437)
        << c.codeset << " " << ::testing::PrintToString(c.text);
}

TEST(LocaleText, Koi8RTextKeepsItsOwnShadesBlocksAndLines) {
  const TerminalCharset koi8r = TerminalCharset::Named("KOI8-R");
  // ░ ▓ █ ▀ ■ ─ ═ ┌ °, and é, which the set lacks
  EXPECT_EQ(Cp437ToLocaleText("\xB0\xB2\xDB\xDF\xFE\xC4\xCD\xDA\xF8\x82", koi8r),
            "\x90\x92\x8D\x8B\x94\x80\xA0\x82\x9C"
            "e");
  // Where the set lacks them, lines and blocks become ASCII in text.
  EXPECT_EQ(Cp437ToLocaleText("\xB0\xDB\xC4\xC9", TerminalCharset::Named("ISO-8859-1")), " #-+");
}

}  // namespace
}  // namespace festra
