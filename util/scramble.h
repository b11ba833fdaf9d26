// Built-in texts kept scrambled in the program image and turned back into plain
// text at run time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace festra {

constexpr std::uint8_t ScrambleStep(std::size_t i) {
  return static_cast<std::uint8_t>(0x5A + 37 * i);
}

template <std::size_t N>
struct ScrambledText {
  std::array<std::uint8_t, N - 1> Bytes{};
  consteval explicit ScrambledText(const char (&plain)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
      Bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[i]) ^ ScrambleStep(i));
    }
  }
  std::string Plain() const {
    std::string out(Bytes.size(), ' ');
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
      out[i] = static_cast<char>(Bytes[i] ^ ScrambleStep(i));
    }
    return out;
  }
};

}  // namespace festra
