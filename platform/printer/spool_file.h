// The spool file of a print job (Print.Tmp): a plain file of the data
// directory, never what a link or a special file there leads to.
#pragma once

#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "platform/files/dos_file.h"

namespace festra {

struct SpoolOpen {
  IoError Error{};       // DosOk when opened
  bool Refused = false;  // the name is a link, a FIFO or a device
  std::string Path;      // where the job goes
  bool Private = false;  // a temporary file of this process; removed after the job
  int ExitSlot = -1;     // a private file is removed when a signal ends the program
};

// Opens `name` (any letter case) in the current directory, emptied, for
// writing and reading back. A link or a special file is refused and left
// alone, never opened (a device's driver is not even asked); a directory
// cannot be created (error 5). When the directory (or the file) may not be
// written, the job goes to a new private file in $TMPDIR (/tmp when unset or
// too long for the progress box), which a signal that ends the program removes.
SpoolOpen OpenSpoolFile(const std::string& name, DosFile& file);

// After the job: a private spool file is removed (it was the job's alone);
// Print.Tmp stays for the next job to overwrite.
void RemovePrivateSpool(SpoolOpen& spool);

// An anonymous file for the job of a print command, open for reading and
// writing: it has no name, so nothing of it is left when the program ends,
// however it ends. -1 when none can be made.
int OpenCommandSpool();

}  // namespace festra
