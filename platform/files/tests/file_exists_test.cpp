/*
 * Checks FileExists in a scratch directory: a file and a directory both count as existing.
 */
#include "platform/files/file_exists.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

TEST(FileExists, FilesAndDirectoriesCountMissingOnesDoNot) {
  const testing::ScratchDir scratch;
  const auto& dir = scratch.Path();
  std::ofstream(dir / "present.dat") << "x";
  EXPECT_TRUE(FileExists((dir / "present.dat").string()));
  EXPECT_TRUE(FileExists(dir.string()));
  EXPECT_FALSE(FileExists((dir / "absent.dat").string()));
  // Here the parent directory is missing too, which also gives a plain false.
  EXPECT_FALSE(FileExists((dir / "no_such_dir" / "x.dat").string()));
}

}  // namespace
}  // namespace festra
