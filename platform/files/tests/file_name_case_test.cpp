/*
 * Checks that a file asked for in one letter case is found under the spelling it has on disk. The
 * first test asks FindFileName directly, over a table of directory contents. The second goes
 * through the reading and rewriting calls, which have to reach that same file instead of making a
 * second one.
 */
#include "platform/files/file_name_case.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/files/file_rewrite.h"
#include "tests/support/scratch_dir.h"

namespace festra {
namespace {

namespace fs = std::filesystem;

TEST(FileNameCase, FindsAFileInAnyCaseAndTheExactSpellingWins) {
  struct Case {
    std::vector<const char*> present;
    const char* asked;
    const char* found;
  };
  const Case cases[] = {
      {{"FESTRA.DAT"}, "FESTRA.DAT", "FESTRA.DAT"},
      {{"festra.dat"}, "FESTRA.DAT", "festra.dat"},
      {{"Festra.Dat"}, "FESTRA.DAT", "Festra.Dat"},
      {{"FPRINT.WIN"}, "fPrint.WIN", "FPRINT.WIN"},
      {{"festra.ini", "FESTRA.INI"}, "FESTRA.INI", "FESTRA.INI"},
      {{"festra.ini", "Festra.ini"}, "FESTRA.INI", "Festra.ini"},  // first in byte order
      {{}, "Printer.Dft", "Printer.Dft"},                          // a new file's spelling
      {{"FESTRA.DAT.bak", "XFESTRA.DAT"}, "FESTRA.DAT", "FESTRA.DAT"},
      {{"Print\xC9.Tmp"}, "print\xE9.tmp", "print\xE9.tmp"},  // only ASCII letters fold
  };
  for (const auto& c : cases) {
    // A new directory for each case, so files of an earlier one cannot match.
    testing::ScratchDir dir(true);
    for (const char* name : c.present) testing::WriteBytes(name, {'x'});
    EXPECT_EQ(FindFileName(c.asked), c.found) << c.asked;
    // With a full path only the last part is respelled; the directory part comes back unchanged.
    EXPECT_EQ(FindFileName((dir.Path() / c.asked).string()), (dir.Path() / c.found).string());
  }
}

// The file layer and the writer find the file as it is spelled on disk and
// make none beside it.
TEST(FileNameCase, OpeningAndRewritingUseTheFileThatIsThere) {
  testing::ScratchDir dir(true);
  testing::WriteBytes("festra.ini", {'o', 'l', 'd'});
  EXPECT_EQ(FileAttributes("FESTRA.INI"), DosOk);
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(ReadFileBytes("FESTRA.INI", bytes), DosOk);
  EXPECT_EQ(bytes.size(), 3u);
  const std::vector<std::uint8_t> fresh = {'n', 'e', 'w'};
  ASSERT_EQ(RewriteFile("FESTRA.INI", fresh, TailRule::Cut).Error, DosOk);
  EXPECT_EQ(testing::ReadBytes("festra.ini"), fresh);
  ASSERT_EQ(RewriteFile("Printer.Dft", fresh, TailRule::Cut).Error, DosOk);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
  // Directory order is unspecified, so sort before comparing; 'P' comes before 'f' in byte order.
  // The exact list also shows that no FESTRA.INI or temporary file was left.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Printer.Dft", "festra.ini"}));
}

}  // namespace
}  // namespace festra
