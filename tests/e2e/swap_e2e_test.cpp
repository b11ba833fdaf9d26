// The real festra in a pseudo-terminal edits the swap database, and FESTRA.SWP
// then holds the typed values at their offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

class SwapE2e : public ::testing::Test {
 protected:
  PtyOptions Festra() const {
    PtyOptions options;
    options.workdir = dir_;
    options.env = {{"FESTRA_TODAY", "2024-03-15"}};
    return options;
  }
  std::vector<std::uint8_t> SwapBytes() const { return testing::ReadBytes(dir_ + "/FESTRA.SWP"); }

  testing::ScratchDir scratch_;
  std::string dir_ = scratch_.Path().string();
};

// Until the terminal layer arrives the binary says so and ends at once.
bool LacksTerminalLayer(PtySession& s) {
  s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); }, Millis{10000});
  return !s.Running() && s.Output().find("no terminal layer") != std::string::npos;
}

// A length byte and its text at `offset`.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text) {
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[offset + 1 + i] = text[i];
}

#define WAIT_FOR_TEXT(s, text) \
  ASSERT_TRUE((s).WaitForText(text)) << "no '" << (text) << "'; the screen:\n" << (s).ScreenText()

TEST_F(SwapE2e, EditedTargetIsSavedByteForByte) {
  PtySession s(Festra());
  ASSERT_FALSE(LacksTerminalLayer(s)) << "festra says it has no terminal layer";
  WAIT_FOR_TEXT(s, "Swap Database Options");
  s.Press("Down").Press("Enter");
  WAIT_FOR_TEXT(s, "Edit Target File Data");
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/FESTRA.SWP")) << "made when the editor opens";

  s.Press("Enter");  // Target File #1
  WAIT_FOR_TEXT(s, "Target File Name:");
  s.Press("Enter");
  WAIT_FOR_TEXT(s, "Enter Target File Name");
  s.Send("wel.come");
  s.Press("Enter");
  WAIT_FOR_TEXT(s, "Target File Name:    WELCOME");

  s.Press("Down").Press("Enter");
  WAIT_FOR_TEXT(s, "Enter Target File Path");
  s.Send("c:\\bbs \\text");
  s.Press("Enter");
  WAIT_FOR_TEXT(s, "Target File Path:    C:\\BBS\\TEXT\\");

  for (int i = 0; i < 5; ++i) s.Press("Down");  // Swap Screens
  s.Press("Enter");
  WAIT_FOR_TEXT(s, "<ESC> to Exit or select OK");
  s.Press("Enter");  // slot 1
  WAIT_FOR_TEXT(s, "Enter Swap Screen Name");
  s.Send("xmas.ans");
  s.Press("Enter");
  WAIT_FOR_TEXT(s, "1. XMAS.ANS");
  s.Press("Down").Press("Down").Press("Enter");  // slot 3
  WAIT_FOR_TEXT(s, "Enter Swap Screen Name");
  s.Send("easter.rip");
  s.Press("Enter");
  WAIT_FOR_TEXT(s, "3. EASTER.RIP");

  s.Press("Esc");  // the list closes up
  WAIT_FOR_TEXT(s, "Swap Screens:        (more)");
  s.Press("Esc");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
    return x.ContainsText("Edit Target File Data") && !x.ContainsText("Swap Screens:");
  })) << s.ScreenText();
  s.Press("End").Press("Enter");  // OK
  WAIT_FOR_TEXT(s, "Saving New Data. Are you sure?");
  s.Press("Enter");  // Yes
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
    return x.ContainsText("Swap Database Options") && !x.ContainsText("Saving New Data");
  })) << s.ScreenText();
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);

  std::vector<std::uint8_t> expected(30880, 0);
  PutText(expected, 0, "WELCOME");
  PutText(expected, 9, "C:\\BBS\\TEXT\\");
  PutText(expected, 64, "XMAS.ANS");
  PutText(expected, 64 + 13, "EASTER.RIP");  // slot 3 moved up to slot 2
  const std::vector<std::uint8_t> actual = SwapBytes();
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "offset " << i;
  }
}

}  // namespace
}  // namespace festra::e2e
