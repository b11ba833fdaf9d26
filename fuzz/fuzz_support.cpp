#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/terminal/key_decoder.h"

namespace festra::fuzz {

namespace {

std::string scratch;

void RemoveScratch() {
  if (scratch.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

}  // namespace

void EnterScratchDirectory() {
  if (!scratch.empty()) return;
  // In memory where there is a memory file system: every save flushes to disk.
  const bool shm = ::access("/dev/shm", W_OK) == 0;
  std::string pattern = shm ? "/dev/shm/festra-fuzz-XXXXXX" : "/tmp/festra-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0)
    Fail("no scratch directory");
  scratch = pattern;
  std::atexit(RemoveScratch);
}

void WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + name);
}

void RemoveFile(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

std::vector<std::uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool CopySample(const std::string& name) {
  const char* dir = std::getenv("FESTRA_SAMPLES");
#ifdef FESTRA_SAMPLES_DIR
  if (dir == nullptr) dir = FESTRA_SAMPLES_DIR;
#endif
  if (dir == nullptr) return false;
  std::error_code ec;
  std::filesystem::copy_file(std::string(dir) + "/" + name, name,
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

void ScriptTerminalBytes(testing::ScriptedTerminal& term, std::span<const std::uint8_t> bytes,
                         std::size_t maxInputs) {
  InputReader in(bytes);
  // First byte: bit 0 chooses a Latin-1 terminal; the rest seeds the chunking.
  const std::uint8_t head = in.Byte();
  KeyDecoder decoder(TerminalCharset::Named((head & 1) == 0 ? "UTF-8" : "ISO-8859-1"));
  std::uint32_t state = head | 0x100u;
  std::size_t inputs = 0;
  auto drain = [&] {
    while (auto input = decoder.Next()) {
      if (inputs >= maxInputs) return;
      if (input->kind == TerminalInput::Kind::Mouse && input->Wheel != 0) {
        term.Wheel(input->Col, input->Row, input->Wheel);
      } else if (input->kind == TerminalInput::Kind::Mouse) {
        term.Mouse(input->Col, input->Row, input->Buttons);
      } else if (input->kind == TerminalInput::Kind::Refused) {
        term.Refused();
      } else if (input->Bios == BiosCtrlC || input->Bios == BiosCtrlZ) {
        continue;
      } else {
        term.Key(input->Bios);
      }
      ++inputs;
    }
  };
  static constexpr int Pauses[] = {0, 0, 1, 10, 49, 50, 60, 499, 500, 1000};
  while (in.Left() > 0 && inputs < maxInputs) {
    state = state * 1103515245u + 12345u;
    const std::size_t chunk = 1 + (state >> 16) % 8;
    const auto part = in.Bytes(chunk);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(part.data()), part.size()));
    drain();
    decoder.Timeout(Pauses[(state >> 8) % std::size(Pauses)]);
    drain();
  }
  if (inputs >= maxInputs) return;
  // The user stops typing: whatever is pending is decided, a step at a time.
  for (std::size_t i = 0; i <= bytes.size() && decoder.MsUntilTimeout() >= 0; ++i) {
    decoder.Timeout(KeyDecoder::SequenceDelayMs + KeyDecoder::EscDelayMs);
    drain();
  }
  Check(inputs >= maxInputs || (decoder.MsUntilTimeout() < 0 && !decoder.HasInput()),
        "the key decoder still holds input after long pauses");
}

bool MemoryPorts::Refuse(int service) {
  // Every seventh call of a chosen service fails.
  return (refusals_ >> service & 1) != 0 && ++calls_ % 7 == 0;
}

std::uint8_t MemoryPorts::LptPrintChar(int, std::uint8_t ch) {
  if (Refuse(0)) return LptOutOfPaper;
  sent_ += static_cast<char>(ch);
  return LptNotBusy | LptSelected;
}

std::uint8_t MemoryPorts::LptReadStatus(int) {
  return Refuse(1) ? LptIoError : LptNotBusy | LptSelected;
}

SerialStatus MemoryPorts::ComInit(int, std::uint8_t) {
  if (Refuse(2)) return {ComTimeOut, 0};
  return {ComHoldingEmpty | ComShiftEmpty, ComDataSetReady | ComClearToSend};
}

std::uint8_t MemoryPorts::ComSendChar(int, std::uint8_t ch) {
  if (Refuse(3)) return 0x9E;
  sent_ += static_cast<char>(ch);
  return ComHoldingEmpty | ComShiftEmpty;
}

void ScriptEscapes(testing::ScriptedTerminal& term, int count) {
  for (int i = 0; i < count; ++i) term.Key(KeyEsc);
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace festra::fuzz
