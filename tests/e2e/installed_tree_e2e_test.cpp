// festra as installed under a prefix of its own (configured, built and
// installed there by tests/package/install_tree.sh), started in an empty
// directory: the printer set-up and a print job work from the installed
// printer and window files, the sysop's files are made in the data
// directory, and nothing is written into the installed folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::vector<std::uint8_t>> Contents(const fs::path& dir) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(dir))  // the files, not examples/
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = testing::ReadBytes(entry.path());
  return files;
}

class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* prefix = std::getenv("FESTRA_TEST_PREFIX");
    ASSERT_NE(prefix, nullptr) << "FESTRA_TEST_PREFIX names the installed tree";
    prefix_ = prefix;
    ASSERT_TRUE(fs::exists(prefix_ / "bin/festra"));
  }

  // The installed festra in the empty data directory, at its main menu; the
  // installed folder found by the prefix the build was configured for.
  std::unique_ptr<PtySession> Start() {
    PtyOptions options;
    options.argv = {(prefix_ / "bin/festra").string()};
    options.workdir = data_.Path().string();
    options.env = {{"FESTRA_SHARE_DIR", std::nullopt},
                   {"FESTRA_TODAY", "1995-06-15"},
                   {"FESTRA_LPT1", printout_.string()}};
    auto s = std::make_unique<PtySession>(options);
    EXPECT_TRUE(s->WaitForText("Set Default Printer", Millis{10000})) << s->ScreenText();
    return s;
  }

  fs::path prefix_;
  testing::ScratchDir data_;
  testing::ScratchDir elsewhere_;
  fs::path printout_ = elsewhere_.Path() / "holidays.prn";
};

TEST_F(InstalledTree, EmptyDirectorySetsUpAPrinterAndPrints) {
  const fs::path installed = prefix_ / "share/festra";
  const auto before = Contents(installed);
  ASSERT_EQ(testing::EntryNames(installed),
            (std::vector<std::string>{"FESTRA.DAT", "Printer.Cde", "Printer.Nme", "examples",
                                      "fPrint.WIN"}));

  {
    auto s = Start();
    ASSERT_TRUE(Choose(*s, "Set Default Printer")) << s->ScreenText();
    ASSERT_TRUE(s->WaitForText("Festra! Printer Set-Up")) << s->ScreenText();
    s->Press("Enter");
    ASSERT_TRUE(s->WaitForText("Select A Printer")) << s->ScreenText();
    s->Send("G");
    s->Press("Enter");
    ASSERT_TRUE(s->WaitForText(": Generic / Text Only")) << s->ScreenText();
    s->Press("Ctrl+J");
    ASSERT_TRUE(s->WaitFor([](const PtySession& x) {
      return !x.ContainsText("Printer Set-Up") && x.ContainsText("EXIT");
    })) << s->ScreenText();
    // The holiday area needs a FESTRA.DAT of the sysop's.
    ASSERT_TRUE(Choose(*s, "Holiday Database Options")) << s->ScreenText();
    ASSERT_TRUE(s->WaitForText("Unable to find FESTRA.DAT")) << s->ScreenText();
    s->Press("Enter").Press("Esc");
    const ExitStatus status = s->WaitExit(Millis{10000});
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
  }
  EXPECT_EQ(testing::EntryNames(data_.Path()),
            (std::vector<std::string>{"FESTRA.INI", "Printer.Dft"}));
  EXPECT_EQ(testing::ReadBytes(data_.Path() / "Printer.Dft")[0], 19) << "Generic / Text Only";

  // The README's first step for the holidays: the sample FESTRA.DAT copied.
  fs::copy_file(installed / "FESTRA.DAT", data_.Path() / "FESTRA.DAT");
  {
    auto s = Start();
    ASSERT_TRUE(Choose(*s, "Holiday Database Options")) << s->ScreenText();
    ASSERT_TRUE(Choose(*s, "Print Holidays")) << s->ScreenText();
    ASSERT_TRUE(s->WaitForText("Begin Printing", Millis{10000})) << s->ScreenText();
    EXPECT_TRUE(s->ContainsText("Generic / Text Only")) << s->ScreenText();
    s->Press("Enter");
    ASSERT_TRUE(s->WaitFor(
        [&](const PtySession& x) {
          return testing::ReadText(printout_).find("A Total Of 38 Holidays!") !=
                     std::string::npos &&
                 !x.ContainsText("Printing Print.Tmp") && x.ContainsText("Print Holidays");
        },
        Millis{10000}))
        << s->ScreenText();
    s->Press("Esc").Press("Esc");
    EXPECT_TRUE(s->WaitExit(Millis{10000}).exited);
  }
  const std::string printed = testing::ReadText(printout_);
  EXPECT_NE(printed.find("H O L I D A Y   L I S T"), std::string::npos) << printed;
  EXPECT_NE(printed.find("10/18/95  Hanukkah"), std::string::npos) << printed;
  EXPECT_EQ(printed.find('\x1b'), std::string::npos) << "a printer without codes";

  EXPECT_EQ(testing::EntryNames(data_.Path()),
            (std::vector<std::string>{"FESTRA.DAT", "FESTRA.INI", "Print.Tmp", "Printer.Dft"}));
  EXPECT_EQ(Contents(installed), before) << "nothing is written into the installed folder";
}

}  // namespace
}  // namespace festra::e2e
