#include "util/file_exists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace festra {
namespace {

TEST(FileExists, FilesAndDirectoriesCountMissingOnesDoNot) {
  const auto dir = std::filesystem::temp_directory_path() / "festra_file_exists";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "present.dat") << "x";
  EXPECT_TRUE(FileExists((dir / "present.dat").string()));
  EXPECT_TRUE(FileExists(dir.string()));
  EXPECT_FALSE(FileExists((dir / "absent.dat").string()));
  EXPECT_FALSE(FileExists((dir / "no_such_dir" / "x.dat").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace festra
