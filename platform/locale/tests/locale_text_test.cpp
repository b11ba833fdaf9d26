#include "platform/locale/locale_text.h"

#include <gtest/gtest.h>

#include <string>

namespace festra {
namespace {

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
