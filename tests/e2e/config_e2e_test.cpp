// The real festra in a pseudo-terminal: FESTRA.INI created at start-up, edited
// through "Configure Festra!" and saved; a FESTRA.INI that cannot be made ends
// the start-up with the runtime error and the terminal given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "config/config_file.h"
#include "platform/files/dos_file.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

namespace fs = std::filesystem;

class ConfigE2e : public ::testing::Test {
 protected:
  PtyOptions Festra() const {
    PtyOptions options;
    options.workdir = dir_;
    options.env = {{"FESTRA_TODAY", "2024-03-15"}};
    return options;
  }
  std::vector<std::uint8_t> IniBytes() const {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(ReadFileBytes(dir_ + "/FESTRA.INI", bytes), DosOk);
    return bytes;
  }

  testing::ScratchDir scratch_;
  std::string dir_ = scratch_.Path().string();
};

// True when the binary ended at once, saying it has no terminal layer.
bool LacksTerminalLayer(PtySession& s) {
  s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); }, Millis{10000});
  return !s.Running() && s.Output().find("no terminal layer") != std::string::npos;
}

#define ASSERT_TERMINAL_LAYER(s) \
  ASSERT_FALSE(LacksTerminalLayer(s)) << "festra says it has no terminal layer"

#define ASSERT_SHOWS(s, text) \
  ASSERT_TRUE((s).WaitForText(text, Millis{10000})) << (text) << "\n" << (s).ScreenText()

TEST_F(ConfigE2e, SourcePathAndPackageAreSavedIntoTheFile) {
  PtySession s(Festra());
  ASSERT_TERMINAL_LAYER(s);
  ASSERT_SHOWS(s, "Configure Festra!");
  // Created at start-up with the defaults.
  ConfigRecord expected;
  expected.SysopName = DefaultSysopName();
  expected.BbsName = DefaultBbsName();
  expected.SourcePath = "C:\\WC30\\EVENT1\\SCREENS\\";
  expected.AnsiFileType = "SCR";
  expected.AsciiFileType = "BBS";
  expected.GraphicFileType = "RIP";
  const ConfigBytes created = EncodeConfigRecord(expected);
  EXPECT_EQ(IniBytes(), std::vector<std::uint8_t>(created.begin(), created.end()));

  s.Press("Enter");  // the bar starts on "Configure Festra!"
  ASSERT_SHOWS(s, "Configure FESTRA.INI");
  ASSERT_SHOWS(s, "Clear Screen Type: Disabled");
  s.Press("Down").Press("Down").Press("Enter");
  ASSERT_SHOWS(s, "Enter Source Path");
  s.Send("d:\\holiday\\screens");
  s.Press("Enter");
  ASSERT_SHOWS(s, "Source Path:       D:\\HOLIDAY\\SCREENS\\");
  for (int i = 0; i < 6; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_SHOWS(s, "Choose BBS Package");
  for (int i = 0; i < 4; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_SHOWS(s, "Clear Screen Type: PCBoard        @cls@");
  for (int i = 0; i < 3; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_SHOWS(s, "Saving New Data. Are you sure?");
  s.Press("Enter");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) {
    return !x.ContainsText("Configure FESTRA.INI") && x.ContainsText("Configure Festra!");
  })) << s.ScreenText();
  s.Press("Esc");
  EXPECT_EQ(s.WaitExit().code, 0);

  const std::vector<std::uint8_t> saved = IniBytes();
  ASSERT_EQ(saved.size(), 300u);
  const std::string path = "D:\\HOLIDAY\\SCREENS\\";
  EXPECT_EQ(saved[70], path.size());
  EXPECT_EQ(std::string(saved.begin() + 71, saved.begin() + 71 + path.size()), path);
  EXPECT_EQ(saved[199], 5);  // PCBoard
  expected.SourcePath = path;
  expected.BbsPackage = 5;
  const ConfigBytes all = EncodeConfigRecord(expected);
  EXPECT_EQ(saved, std::vector<std::uint8_t>(all.begin(), all.end()));
}

TEST_F(ConfigE2e, StartUpStopsWhenFestraIniCannotBeMade) {
  struct Case {
    const char* What;
    std::string Shell;  // run before festra
    int Code;
  };
  const Case cases[] = {
      {"FESTRA.INI is a directory", "mkdir FESTRA.INI", 5},
      // A file-size limit of 0 fails the write as a full disk would.
      {"the disk is full", "trap '' XFSZ; ulimit -f 0", 101},
  };
  const char* binary = std::getenv("FESTRA_BINARY");
  ASSERT_NE(binary, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(dir_ + "/FESTRA.INI");
    PtyOptions options = Festra();
    options.argv = {"/bin/sh", "-c", c.Shell + "; exec \"$0\"", binary};
    PtySession s(options);
    ASSERT_TERMINAL_LAYER(s);
    const ExitStatus status = s.WaitExit(Millis{10000});
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.code, c.Code);
    EXPECT_NE(s.Output().find("Runtime error " + std::to_string(c.Code)), std::string::npos)
        << s.Output();
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.CookedMode());
    EXPECT_TRUE(s.ContainsText("Runtime error " + std::to_string(c.Code))) << s.ScreenText();
    EXPECT_FALSE(fs::is_regular_file(dir_ + "/FESTRA.INI"));
  }
}

}  // namespace
}  // namespace festra::e2e
