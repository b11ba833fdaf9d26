// Short-string helpers: every text is a run of code page 437 bytes of at most
// 255 characters, as the data files and the screen hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace festra {

constexpr std::size_t ShortStringMax = 255;

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);
std::string PadRight(std::string_view s, int width, char fill = ' ');
std::string PadLeft(std::string_view s, int width, char fill = ' ');
std::string CenterText(std::string_view s, int width, char fill = ' ');
std::string Replicate(char fill, int count);
// Removes every character of `chars` from `s`; both are first cut to 80.
std::string StripChars(std::string_view s, std::string_view chars);

}  // namespace festra
