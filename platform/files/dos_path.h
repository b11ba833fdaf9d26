// DOS paths of the swapper's set-up (the source path, the target paths) as
// directories of this machine. The swapper runs under a DOS emulator whose
// drives are Linux directories: FESTRA_DRIVE_<letter> says which, as the
// emulators' own drive settings do, and every part of a path is found in any
// letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"

namespace festra {

struct DosPathResult {
  std::string Path;     // the directory on this machine; empty on an error
  IoError Error;        // 0, or 3 (path not found) for a missing or unmapped one
  std::string Problem;  // what went wrong in words, empty when found
};

// The variable that maps `drive` (a letter, either case): "FESTRA_DRIVE_C".
std::string DriveVariable(char drive);

// Finds the directory `dosPath` names ("C:\WC30\EVENT1\SCREENS\", "\BBS\",
// "SCREENS"; "/" counts as "\"): a path with a drive letter on that drive, one
// without on drive C, and a relative one from `dataDirectory` (the directory
// of the data files). "." and ".." work as under DOS: ".." never leaves the
// drive, and a relative path may go above the data directory. Each part is found in any letter
// case; a part that is missing or no directory, or a drive whose variable is unset or empty, gives
// error 3 with the problem named ("drive C: is not mapped: set FESTRA_DRIVE_C").
DosPathResult FindDosDirectory(std::string_view dosPath, const std::string& dataDirectory = ".");

// The file `name` in `directory` (a path FindDosDirectory gave), in any
// letter case: its path, or the path asked for when there is none.
std::string DosFileIn(const std::string& directory, std::string_view name);

// The names of the files (not directories) in `directory`, in no order; empty
// when it cannot be read.
std::vector<std::string> FilesIn(const std::string& directory);

}  // namespace festra
