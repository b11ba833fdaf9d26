/*
 * Creates a uniquely named directory for a test, optionally makes it the current one, and undoes
 * both on destruction. The fixture holds one such object from SetUp to TearDown, so each test
 * starts with an empty directory. The free functions read, write, list and copy files at the paths
 * they are given.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace festra::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(bool enter) {
  // The supplied printer and window files come only from where a test puts
  // them, even on a machine where festra is installed: a test that wants an
  // installed folder names it (or removes the setting) itself.
  ::setenv("FESTRA_SHARE_DIR", "/nonexistent/festra-test-share", 0);
  std::string pattern = (fs::temp_directory_path() / "festra-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so `pattern` must be writable and holds the
  // real name only after the call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
  dir_ = pattern;
  if (enter) {
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Leaves the directory before it is deleted; the error_code overloads keep a failed cleanup from
  // throwing out of the destructor.
  if (!previous_.empty()) fs::current_path(previous_, ec);
  // A test may have taken the write permission away.
  fs::permissions(dir_, fs::perms::owner_all, ec);
  fs::remove_all(dir_, ec);
}

std::size_t ScratchDir::Entries() const {
  // Counts direct entries only: a subdirectory is one, whatever it holds.
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
}

void InScratchDir::SetUp() {
  scratch_.emplace(true);
  dir_ = scratch_->Path();
}

void InScratchDir::TearDown() {
  scratch_.reset();
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> EntryNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so sorting keeps comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void CopySamples(const fs::path& dir, std::initializer_list<const char*> names) {
  const char* samples = std::getenv("FESTRA_SAMPLES");
  // A failed ASSERT returns from this function only; the calling test runs on.
  ASSERT_NE(samples, nullptr) << "FESTRA_SAMPLES is not set";
  if (names.size() == 0) {
    // copy_file without options throws when the target already exists.
    for (const auto& f : fs::directory_iterator(samples))
      fs::copy_file(f.path(), dir / f.path().filename());
    return;
  }
  for (const char* name : names) fs::copy_file(fs::path(samples) / name, dir / name);
}

}  // namespace festra::testing
