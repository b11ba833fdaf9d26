// Text for output that is not the screen (the holiday list on standard
// output), in the character set of the user's locale, and text from outside
// in that set (what a print command writes to its error output) for the
// screen. The one place where code page 437 text and plain locale text meet;
// the characters shown come from the terminal's character sets
// (TerminalCharset).
#pragma once

#include <string>
#include <string_view>

#include "platform/locale/terminal_charset.h"

namespace festra {

// The locale's character set as nl_langinfo(CODESET) names it once the
// environment's locale is taken (LC_ALL, LC_CTYPE, LANG); for a locale that
// is named but not installed, the set its name gives ("en_US.UTF-8");
// "ANSI_X3.4-1968" (ASCII) when there is none. The program's own locale is
// left as it was.
std::string LocaleCodeset();

// Code page 437 text in `charset` as the screen shows it, except that a
// line, frame or block, which the screen draws with the DEC graphics set or
// in inverse, becomes its ASCII stand-in: text has no such modes.
std::string Cp437ToLocaleText(std::string_view cp437, const TerminalCharset& charset);

// Text in the character set `codeset` (as LocaleCodeset names it) in code
// page 437: every character the code page has, and '?' for each one it lacks
// and for each byte that is not text in that set.
std::string LocaleTextToCp437(std::string_view text, std::string_view codeset);

}  // namespace festra
