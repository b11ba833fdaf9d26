// The files festra is supplied with and only ever reads (Printer.Nme,
// Printer.Cde, fPrint.WIN): the data directory's own copy when it has one,
// else the copy installed with the program, so that a new data directory
// needs none of them.
#pragma once

#include <string>

namespace festra {

// Where the installed copies are: FESTRA_SHARE_DIR when it is set and not
// empty, else the folder the build installs them in (<prefix>/share/festra).
std::string SuppliedFilesFolder();

// The name to open for the supplied file `name`: `name` itself when the data
// directory has it (in any letter case) or the installed folder has none,
// else the installed copy's path. The sysop's own files never come from there.
std::string SuppliedFileName(const std::string& name);

}  // namespace festra
