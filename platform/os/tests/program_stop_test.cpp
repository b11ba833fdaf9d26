#include "platform/os/program_stop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace festra {
namespace {

TEST(ProgramStop, RuntimeErrorKeepsItsLineAndNamesTheFile) {
  try {
    RuntimeErrorStop(DosDiskWriteError, "FESTRA.SWP");
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.ExitCode, 101);
    EXPECT_EQ(stop.Line, "Runtime error 101");
    EXPECT_EQ(stop.Detail, "festra: FESTRA.SWP: Write error (is the disk full?)");
  }
  try {
    RuntimeErrorStop(DosAccessDenied);
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.Line, "Runtime error 5");
    EXPECT_TRUE(stop.Detail.empty());
  }
}

// A refused name is told apart: a plain file the user may not open, or
// something that is no plain file at all.
TEST(ProgramStop, ReasonsInTheSystemsWords) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "festra-stop-reason-test";
  fs::remove_all(dir);
  fs::create_directories(dir / "subdir");
  fs::create_directories(dir / "festra.ini");  // FESTRA.INI, as festra finds names
  std::ofstream(dir / "plain") << "x";
  const struct {
    IoError error;
    fs::path file;
    const char* reason;
  } cases[] = {
      {DosAccessDenied, dir / "plain", "Permission denied"},
      {DosAccessDenied, dir / "subdir", "Not a regular file"},
      {DosAccessDenied, dir / "FESTRA.INI", "Not a regular file"},
      {DosAccessDenied, dir / "PLAIN", "Permission denied"},
      {DosAccessDenied, dir / "missing", "Permission denied"},
      {DosFileNotFound, dir / "missing", "No such file or directory"},
      {DosDiskReadError, dir / "plain", "Read error, or the file is shorter than its record"},
      {DosWriteProtected, dir / "plain", "Read-only file system"},
      {IoError{7}, dir / "plain", "DOS error 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(StopReason(c.error, c.file.string()), c.reason);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace festra
