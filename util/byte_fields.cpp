#include "util/byte_fields.h"

#include <algorithm>

namespace festra {

std::uint16_t ReadU16LE(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at >= bytes.size() || bytes.size() - at < 2) return 0;
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void WriteU16LE(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  if (at >= bytes.size() || bytes.size() - at < 2) return;
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::int16_t ReadI16LE(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int16_t>(ReadU16LE(bytes, at));
}

void WriteI16LE(std::span<std::uint8_t> bytes, std::size_t at, std::int16_t value) {
  WriteU16LE(bytes, at, static_cast<std::uint16_t>(value));
}

std::string ReadCountedText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t max) {
  if (at >= bytes.size()) return {};
  const std::size_t len = std::min<std::size_t>({bytes[at], max, bytes.size() - at - 1});
  const auto text = bytes.subspan(at + 1, len);
  return std::string(text.begin(), text.end());
}

void WriteCountedText(std::span<std::uint8_t> bytes, std::size_t at, std::size_t max,
                      std::string_view text) {
  if (at >= bytes.size()) return;
  // The length byte cannot count more than 255.
  const auto room = bytes.subspan(at + 1, std::min({max, std::size_t{255}, bytes.size() - at - 1}));
  const std::size_t len = std::min(text.size(), room.size());
  bytes[at] = static_cast<std::uint8_t>(len);
  std::copy_n(text.begin(), len, room.begin());
  std::fill(room.begin() + static_cast<std::ptrdiff_t>(len), room.end(), 0);
}

}  // namespace festra
