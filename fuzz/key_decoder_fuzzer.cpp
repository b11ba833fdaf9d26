// Bytes from the terminal through the key decoder, with pauses between them,
// and the keys through the input layer's normalisation.
// Input: a head byte (bits 0 and 1: a UTF-8, Latin-1, code page 437 or ASCII
// terminal; bit 2: the replies to the queries at start are awaited; the rest
// chooses how the bytes are cut into reads), then the bytes.
#include <cstdint>
#include <iterator>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/terminal/key_decoder.h"
#include "tui/input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  InputReader in({data, size});
  const std::uint8_t head = in.Byte();
  static const char* const Sets[] = {"UTF-8", "ISO-8859-1", "CP437", "ANSI_X3.4-1968"};
  KeyDecoder decoder(TerminalCharset::Named(Sets[head & 3]));
  if (head & 4) decoder.AwaitReplies(5000);
  std::uint32_t state = head | 0x100u;
  auto drain = [&] {
    while (auto input = decoder.Next()) {
      if (input->kind == TerminalInput::Kind::Mouse) {
        Check(input->Col >= 1 && input->Row >= 1 && input->Buttons <= 3,
              "a mouse report outside the screen's numbering");
        Check(input->Wheel >= -1 && input->Wheel <= 1, "more than a notch of the wheel at once");
        continue;
      }
      if (input->kind == TerminalInput::Kind::Refused) continue;
      bool extended = false;
      const KeyCode key = NormaliseKey(input->Bios, extended);
      const std::uint8_t ch = key & 0xFF;
      Check(ch < 0x20 || ch > 0x7E || (key >> 8) == 0, "a character key with a scan code");
      Check(ch != 0x0D || key == KeyEnter, "an Enter that is not 0x1C0D");
    }
  };
  static constexpr int Pauses[] = {0, 0, 1, 10, 49, 50, 60, 499, 500, 1000};
  while (in.Left() > 0) {
    state = state * 1103515245u + 12345u;
    const auto part = in.Bytes(1 + (state >> 16) % 8);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(part.data()), part.size()));
    drain();
    const int pause = Pauses[(state >> 8) % std::size(Pauses)];
    Check(decoder.MsUntilTimeout() <= KeyDecoder::SequenceDelayMs,
          "the decoder waits longer than a cut-off sequence may");
    decoder.Timeout(pause);
    drain();
  }
  for (std::size_t i = 0; i <= size && decoder.MsUntilTimeout() >= 0; ++i) {
    decoder.Timeout(KeyDecoder::SequenceDelayMs + KeyDecoder::EscDelayMs);
    drain();
  }
  Check(decoder.MsUntilTimeout() < 0 && !decoder.HasInput(),
        "the decoder still holds input after long pauses");
  return 0;
}
