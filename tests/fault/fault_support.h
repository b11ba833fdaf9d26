// What the fault tests share: a scratch directory laid out with a full set of
// data files, a picture of every file in it, festra started in a pty and
// brought into one of its working areas, and the loaders' verdict on the files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

// In a test body: fails the test, showing the screen, unless `text` shows.
#define WAIT_FOR_TEXT(s, text) \
  ASSERT_TRUE((s).WaitForText(text)) << "no '" << (text) << "'; the screen:\n" << (s).ScreenText()

namespace festra::fault {

using Bytes = std::vector<std::uint8_t>;

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Every file of a directory (hidden ones too) with its content.
using DirPicture = std::map<std::string, Bytes>;
DirPicture PictureOf(const std::string& dir);
// The names in `after` that are not in `before`, and those whose content differs.
std::vector<std::string> NewFiles(const DirPicture& before, const DirPicture& after);
std::vector<std::string> ChangedFiles(const DirPicture& before, const DirPicture& after);

// The sample FESTRA.DAT, Printer.Nme, Printer.Cde and fPrint.WIN, and a
// FESTRA.INI, a FESTRA.SWP with two target files set up and a Printer.Dft, so
// that no working area has a file to create.
void LayOutDataFiles(const std::string& dir);

// A swap database with target files 1 and 2 set up, as FESTRA.SWP holds it.
Bytes SampleSwapFile();

// The working areas of the main menu, and the text that shows when each is open.
struct Area {
  const char* Name;
  int Downs;         // from the main menu's first item
  const char* Open;  // shows when the area is open
};
const std::vector<Area>& WorkingAreas();  // the main menu itself first
// The working area of that name; std::invalid_argument when there is none.
const Area& AreaNamed(const std::string& name);

e2e::PtyOptions FestraIn(const std::string& dir);
// Starts festra in `dir` and opens `area`; nullptr when the area does not
// open, after `why` has been set.
std::unique_ptr<e2e::PtySession> StartIn(const std::string& dir, const Area& area, std::string& why,
                                         e2e::PtyOptions options = {});

// Closes the test's end of the session's pseudo-terminal, as closing the
// terminal window would; the program sees its terminal hang up.
void CloseTerminal(e2e::PtySession& session);

// Each data file of `dir` as the program loads it: empty when all load, else
// what went wrong. Runs the real loaders in `dir`.
std::string LoadAll(const std::string& dir);

// The program's temporary files: hidden files that a replace leaves only when
// it is killed.
std::vector<std::string> TemporaryFiles(const std::string& dir);

}  // namespace festra::fault
