// The fields that the data files' records are made of: little-endian words
// and counted texts (a length byte, then room for `max` characters) at fixed
// offsets of a record's bytes. A field that would run past the end of the
// bytes is kept inside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace festra {

std::uint16_t ReadU16LE(std::span<const std::uint8_t> bytes, std::size_t at);
void WriteU16LE(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value);
std::int16_t ReadI16LE(std::span<const std::uint8_t> bytes, std::size_t at);
void WriteI16LE(std::span<std::uint8_t> bytes, std::size_t at, std::int16_t value);

// The text of the field at `at`; a length byte above `max` counts as `max`.
std::string ReadCountedText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t max);
// Writes `text` cut to `max` and its length byte; the room behind the text is
// zeroed, so that nothing of an earlier text is left in the record.
void WriteCountedText(std::span<std::uint8_t> bytes, std::size_t at, std::size_t max,
                      std::string_view text);

}  // namespace festra
