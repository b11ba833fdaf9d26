#include "platform/files/supplied_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;

// The data directory is the current one; the installed folder another scratch
// directory, named by FESTRA_SHARE_DIR for the test's length.
class SuppliedFile : public testing::InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    if (const char* old = std::getenv("FESTRA_SHARE_DIR")) saved_ = old;
    setenv("FESTRA_SHARE_DIR", installed_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("FESTRA_SHARE_DIR", saved_->c_str(), 1);
    else
      unsetenv("FESTRA_SHARE_DIR");
    InScratchDir::TearDown();
  }

  testing::ScratchDir installed_;
  std::optional<std::string> saved_;
};

TEST_F(SuppliedFile, DataDirectoryFirstThenTheInstalledCopy) {
  // Neither has it: the plain name, so that the messages name the file as ever.
  EXPECT_EQ(SuppliedFileName("Printer.Nme"), "Printer.Nme");
  testing::WriteBytes(installed_.Path() / "Printer.Nme", {1});
  EXPECT_EQ(SuppliedFileName("Printer.Nme"), (installed_.Path() / "Printer.Nme").string());
  // The data directory's own copy wins, in any letter case.
  testing::WriteBytes(dir_ / "PRINTER.NME", {2});
  EXPECT_EQ(SuppliedFileName("Printer.Nme"), "Printer.Nme");
}

TEST_F(SuppliedFile, FolderFromTheSettingElseTheInstallPrefix) {
  EXPECT_EQ(SuppliedFilesFolder(), installed_.Path().string());
  setenv("FESTRA_SHARE_DIR", "", 1);
  EXPECT_EQ(SuppliedFilesFolder(), FESTRA_INSTALLED_SAMPLES);
  unsetenv("FESTRA_SHARE_DIR");
  EXPECT_EQ(SuppliedFilesFolder(), FESTRA_INSTALLED_SAMPLES);
  EXPECT_EQ(fs::path(FESTRA_INSTALLED_SAMPLES).filename(), "festra");
}

}  // namespace
}  // namespace festra
