// Terminal input bytes through the key decoder and the scripted terminal into
// the line editor, on a text or number field placed as the dialogs place theirs.
// Input: the field type (0 text, 1 unsigned byte, 2 signed byte, 3 32-bit),
// width, column, row, flags (bit 0 upper case, bit 1 Up and Down end the edit,
// bit 2 Ctrl+Enter ends it), the value (a length byte and the text, or the
// number's bytes), a 16-bit length and that many bytes of terminal input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tui/line_editor.h"
#include "util/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  InputReader in({data, size});
  const int type = in.Byte() % 4;
  const int width = in.Byte() % 50 + 1;
  const int col = in.Byte() % (80 - width) + 1;
  const int row = in.Byte() % 25 + 1;
  const std::uint8_t flags = in.Byte();

  std::string text;
  std::uint8_t u8 = 0;
  std::int8_t i8 = 0;
  std::int32_t i32 = 0;
  FieldValue value = &text;
  switch (type) {
    case 0: {
      const auto bytes = in.Bytes(std::min<std::size_t>(in.Byte(), width));
      text.assign(bytes.begin(), bytes.end());
      break;
    }
    case 1:
      u8 = in.Byte();
      value = &u8;
      break;
    case 2:
      i8 = static_cast<std::int8_t>(in.Byte());
      value = &i8;
      break;
    default: {
      const std::uint32_t v = in.Word() | (static_cast<std::uint32_t>(in.Word()) << 16);
      std::memcpy(&i32, &v, sizeof v);
      value = &i32;
      break;
    }
  }
  const std::string startText = text;
  const std::uint8_t startU8 = u8;
  const std::int8_t startI8 = i8;
  const std::int32_t startI32 = i32;
  const ByteSet scans = flags & 2 ? ByteSet{0x48, 0x50} : ByteSet{};
  const ByteSet chars = flags & 4 ? ByteSet{0x0A} : ByteSet{};

  testing::ResetUserInterface();
  testing::ScriptedTerminal term;
  ScriptTerminalBytes(term, in.Block());
  KeyCode key = 0;
  bool returned = false;
  RunDialog([&] {
    key = EditField(value, {.Col = col,
                            .Row = row,
                            .Width = width,
                            .ForceUpper = (flags & 1) != 0,
                            .ExitScans = scans,
                            .ExitChars = chars,
                            .Attr = 0x70});
    returned = true;
  });
  if (!returned) return 0;
  // Esc keeps the value, a text without its outer blanks.
  if (key == KeyEsc)
    Check(text == Trim(startText) && u8 == startU8 && i8 == startI8 && i32 == startI32,
          "Esc kept an edited value");
  Check(text.size() <= static_cast<std::size_t>(width), "the text outgrew its field");
  return 0;
}
