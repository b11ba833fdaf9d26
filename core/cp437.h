// Code page 437 and Unicode: every one of the 256 bytes has its glyph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace festra {

char32_t Cp437ToUnicode(std::uint8_t byte);
std::string Cp437ToUtf8(std::uint8_t byte);
// The code page 437 byte of a Unicode character, when the code page has it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);
// UTF-8 text to code page 437 bytes; characters the code page lacks are dropped.
std::string Utf8ToCp437(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace festra
