#include "util/strings.h"

#include <algorithm>

namespace festra {

namespace {
std::string Cap(std::string_view s, std::size_t cap = ShortStringMax) {
  return std::string(s.substr(0, std::min(s.size(), cap)));
}
int ClampWidth(int width) {
  return std::clamp(width, 0, static_cast<int>(ShortStringMax));
}
}  // namespace

std::string TrimRight(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return Cap(s.substr(0, end));
}

std::string TrimLeft(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return Cap(s.substr(start));
}

std::string Trim(std::string_view s) {
  return TrimLeft(TrimRight(s));
}

std::string UpperCase(std::string_view s) {
  std::string out = Cap(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c & ~0x20);
  }
  return out;
}

std::string PadRight(std::string_view s, int width, char fill) {
  const auto w = static_cast<std::size_t>(ClampWidth(width));
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(s) + std::string(w - s.size(), fill);
}

std::string PadLeft(std::string_view s, int width, char fill) {
  const auto w = static_cast<std::size_t>(ClampWidth(width));
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), fill) + std::string(s);
}

std::string CenterText(std::string_view s, int width, char fill) {
  const auto w = static_cast<std::size_t>(ClampWidth(width));
  if (s.size() >= w) return std::string(s.substr(0, w));
  const std::size_t d = w - s.size();
  return std::string(d / 2, fill) + std::string(s) + std::string(d - d / 2, fill);
}

std::string Replicate(char fill, int count) {
  return std::string(static_cast<std::size_t>(ClampWidth(count)), fill);
}

std::string StripChars(std::string_view s, std::string_view chars) {
  std::string out = Cap(s, 80);
  const std::string strip = Cap(chars, 80);
  for (char c : strip) out.erase(std::remove(out.begin(), out.end(), c), out.end());
  return out;
}

}  // namespace festra
