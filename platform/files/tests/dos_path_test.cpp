// DOS paths on a drive tree made here, in upper, lower and mixed case.
#include "platform/files/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;

// Maps drives to folders in a scratch tree through the FESTRA_DRIVE_ variables, with a state for
// each outcome: C and D lead to real folders, D's with a trailing slash, E is unset, F is set but
// empty, and G names a folder that does not exist.
class DosPath : public testing::InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    fs::create_directories(dir_ / "c" / "wc30" / "Event1" / "SCREENS");
    fs::create_directories(dir_ / "d" / "BBS");
    fs::create_directories(dir_ / "data" / "Screens");
    std::ofstream(dir_ / "c" / "wc30" / "Event1" / "SCREENS" / "hd1001.Scr") << "x";
    // A plain file where a directory is asked for, so the lookup has to check the kind and not
    // just the name.
    std::ofstream(dir_ / "c" / "wc30" / "NOTADIR") << "x";
    ::setenv("FESTRA_DRIVE_C", (dir_ / "c").c_str(), 1);
    ::setenv("FESTRA_DRIVE_D", (dir_ / "d/").c_str(), 1);
    ::unsetenv("FESTRA_DRIVE_E");
    ::setenv("FESTRA_DRIVE_F", "", 1);
    ::setenv("FESTRA_DRIVE_G", (dir_ / "nowhere").c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole process, so these mappings would reach later tests. E
    // is not listed because SetUp leaves it unset.
    for (const char* v : {"FESTRA_DRIVE_C", "FESTRA_DRIVE_D", "FESTRA_DRIVE_F", "FESTRA_DRIVE_G"})
      ::unsetenv(v);
    InScratchDir::TearDown();
  }
};

TEST_F(DosPath, EachPartIsFoundInAnyCase) {
  const std::string screens = (dir_ / "c/wc30/Event1/SCREENS").string();
  using namespace std::string_literals;
  const struct {
    std::string dos;
    std::string found;
  } cases[] = {
      {"C:\\WC30\\EVENT1\\SCREENS\\", screens},
      {"c:\\wc30\\event1\\screens", screens},
      {"C:/Wc30/eVENT1/Screens/", screens},
      {"\\WC30\\EVENT1\\SCREENS\\", screens},  // no drive: drive C
      {"C:WC30\\EVENT1\\SCREENS", screens},    // from the drive's root
      {"C:\\WC30\\.\\EVENT1\\..\\EVENT1\\SCREENS\\", screens},
      {"C:\\..\\..\\WC30\\EVENT1\\SCREENS", screens},  // ".." never leaves the drive
      {"D:\\bbs\\", (dir_ / "d/BBS").string()},
      {"C:\\", (dir_ / "c").string()},
      {"SCREENS\\", (dir_ / "data/Screens").string()},          // relative: from the data directory
      {"..\\DATA\\..\\c\\WC30\\", (dir_ / "c/wc30").string()},  // and above it
      {"", (dir_ / "data").string()},
      // A stored path ends at its first NUL, as DOS reads it.
      {"C:\\..\0..\\..\\"s, (dir_ / "c").string()},
      {"C:\\WC30\0\\..\\..\\.."s, (dir_ / "c/wc30").string()},
  };
  for (const auto& c : cases) {
    const DosPathResult r = FindDosDirectory(c.dos, (dir_ / "data").string());
    EXPECT_FALSE(r.Error) << c.dos << ": " << r.Problem;
    // The next check would miss a NUL left in the path, since system calls stop reading a name
    // there.
    EXPECT_EQ(r.Path.find('\0'), std::string::npos) << c.dos;
    EXPECT_TRUE(fs::equivalent(r.Path, c.found)) << c.dos << " gave " << r.Path;
  }
  const DosPathResult r = FindDosDirectory("C:\\WC30\\EVENT1\\SCREENS\\");
  // A file that exists comes back as spelled on disk, a missing one as asked, and a name ends at
  // its NUL, which drops /../../x.
  EXPECT_EQ(fs::path(DosFileIn(r.Path, "HD1001.SCR")).filename(), "hd1001.Scr");
  EXPECT_EQ(fs::path(DosFileIn(r.Path, "HD1002.SCR")).filename(), "HD1002.SCR");
  EXPECT_EQ(fs::path(DosFileIn(r.Path, "HD1001.SCR\0/../../x"s)).filename(), "hd1001.Scr");
  EXPECT_EQ(FilesIn(r.Path), std::vector<std::string>{"hd1001.Scr"});
}

TEST_F(DosPath, MissingPartsAndUnmappedDrivesArePathNotFound) {
  const std::string Unc =
      "a network (UNC) path is not mapped: give it with a drive letter and set that drive's "
      "FESTRA_DRIVE_ variable";
  const struct {
    const char* dos;
    std::string problem;
  } cases[] = {
      {"E:\\SCREENS\\", "drive E: is not mapped: set FESTRA_DRIVE_E"},
      {"e:\\", "drive E: is not mapped: set FESTRA_DRIVE_E"},
      {"F:\\", "drive F: is not mapped: set FESTRA_DRIVE_F"},
      {"G:\\", "drive G: is " + (dir_ / "nowhere").string() + ", which is no directory"},
      {"C:\\WC30\\EVENT2\\", "no directory " + (dir_ / "c/wc30/EVENT2").string()},
      {"C:\\WC30\\NOTADIR\\", "no directory " + (dir_ / "c/wc30/NOTADIR").string()},
      {"\\\\SERVER\\SHARE\\", Unc},
      {"//server/share/screens", Unc},
  };
  for (const auto& c : cases) {
    const DosPathResult r = FindDosDirectory(c.dos);
    EXPECT_EQ(r.Error, DosPathNotFound) << c.dos;
    EXPECT_EQ(r.Problem, c.problem) << c.dos;
    // A failed lookup gives no partial path, even where C:\WC30 was found before EVENT2 was
    // missed.
    EXPECT_EQ(r.Path, "") << c.dos;
  }
  ::unsetenv("FESTRA_DRIVE_C");
  // The input names no drive, yet the message names C, the default.
  EXPECT_EQ(FindDosDirectory("\\WC30\\").Problem, "drive C: is not mapped: set FESTRA_DRIVE_C");
}

}  // namespace
}  // namespace festra
