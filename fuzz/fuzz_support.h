// What the fuzz targets share: a private working directory for the data files
// an input becomes, a reader over the input's bytes, and the way a dialog is
// run on a scripted terminal until its script is used up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/program_stop.h"
#include "platform/printer/printer_port.h"
#include "tests/support/scripted_terminal.h"

namespace festra::fuzz {

// Changes into a fresh temporary directory, once per process; it is removed
// when the process ends.
void EnterScratchDirectory();

void WriteFile(const std::string& name, std::span<const std::uint8_t> bytes);
void RemoveFile(const std::string& name);
std::vector<std::uint8_t> ReadFile(const std::string& name);
// Copies a file of the build's sample folder (FESTRA_SAMPLES) into the scratch
// directory; false when there is none.
bool CopySample(const std::string& name);

// Takes bytes from the front of an input; past its end every read gives 0.
class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint8_t Byte() { return at_ < data_.size() ? data_[at_++] : 0; }
  std::uint16_t Word() {
    const std::uint16_t lo = Byte();
    return static_cast<std::uint16_t>(lo | (Byte() << 8));
  }
  // The next `n` bytes, fewer at the end.
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    const std::size_t take = n < Left() ? n : Left();
    auto out = data_.subspan(at_, take);
    at_ += take;
    return out;
  }
  // A block written as a 16-bit length and its bytes.
  std::span<const std::uint8_t> Block() { return Bytes(Word()); }
  std::span<const std::uint8_t> Rest() { return Bytes(Left()); }
  std::size_t Left() const { return data_.size() - at_; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

// Terminal input bytes through the real key decoder, as the real terminal
// passes them on (Ctrl+C and Ctrl+Z are its own business), into the script of
// `term`. The time between chunks of the bytes comes from the bytes too, so
// that lone escapes and cut-off sequences are reached. At most `maxInputs`.
void ScriptTerminalBytes(testing::ScriptedTerminal& term, std::span<const std::uint8_t> bytes,
                         std::size_t maxInputs = 4000);

// Printer ports that keep what they are sent. With `refusals` set, the ports
// report not ready or refuse a character now and then, as a printer out of
// paper would; bits 0 to 3 pick which of the four services does.
class MemoryPorts : public PrinterPorts {
 public:
  explicit MemoryPorts(std::uint8_t refusals = 0) : refusals_(refusals) {}
  std::uint8_t LptPrintChar(int port, std::uint8_t ch) override;
  std::uint8_t LptReadStatus(int port) override;
  SerialStatus ComInit(int port, std::uint8_t init) override;
  std::uint8_t ComSendChar(int port, std::uint8_t ch) override;
  void EndJob() override { ++jobs_; }
  const std::string& Sent() const { return sent_; }
  int Jobs() const { return jobs_; }

 private:
  bool Refuse(int service);
  std::uint8_t refusals_;
  std::uint32_t calls_ = 0;
  std::string sent_;
  int jobs_ = 0;
};

// `count` Esc keys: enough to leave any message box and most menus.
void ScriptEscapes(testing::ScriptedTerminal& term, int count);

// Runs a dialog: the end of its script and a program stop (a run-time error,
// an unreadable window) are the two ordinary ways for a fuzzed run to end.
template <class Body>
void RunDialog(Body body) {
  try {
    body();
  } catch (const testing::ScriptExhausted&) {
  } catch (const ProgramStop&) {
  }
}

// A broken promise of the code under test: reported and the run aborted, so
// that the fuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what);
inline void Check(bool ok, std::string_view what) {
  if (!ok) Fail(what);
}

}  // namespace festra::fuzz
