// Scratch space for the tests that touch files: a fresh directory of their own
// under the system's temporary directory, never the source tree, and small
// helpers for the files in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace festra::testing {

// A new, uniquely named directory, removed with all it holds when the object
// goes. With `enter` it is the current directory until then. The first one
// points FESTRA_SHARE_DIR, unless set, at a folder that does not exist.
class ScratchDir {
 public:
  explicit ScratchDir(bool enter = false);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return dir_; }
  // How many files and directories it holds.
  std::size_t Entries() const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;  // the directory to go back to, if entered
};

// Runs each test in a fresh ScratchDir, made current.
class InScratchDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::size_t Entries() const { return scratch_->Entries(); }

  std::optional<ScratchDir> scratch_;
  std::filesystem::path dir_;
};

// The whole contents of a file; nothing when it cannot be read.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
// Makes `bytes` the whole contents of a file.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The names of what `dir` holds, sorted.
std::vector<std::string> EntryNames(const std::filesystem::path& dir);

// Copies the named files of the build's sample data (FESTRA_SAMPLES) into
// `dir`; with no names, every one of them.
void CopySamples(const std::filesystem::path& dir, std::initializer_list<const char*> names = {});

}  // namespace festra::testing
