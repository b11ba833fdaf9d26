// festra --check: are the holiday screens where the swapper looks for them,
// and the target files' directories there? Without a terminal and without
// writing any file.
#pragma once

#include <string>

#include "holidays/holiday_listing.h"

namespace festra {

struct CheckRequest {
  bool Verbose = false;  // the screens found too, and every other form
  // How messages name the data files' directory: "" or "DIR/".
  std::string DirectoryShown;
};

struct CheckResult {
  int ExitCode = 0;   // 0 nothing missing, 1 something missing, else the DOS error
  std::string Out;    // for standard output; empty on an error
  std::string Error;  // one line for standard error, without its end
};

// Checks the data files of the current directory: each holiday switched On
// has its screen file (the name as stored) in the source path or in its
// archive; the other forms of each screen (the configured ASCII, ANSI and,
// with graphic support, graphic extensions) are notes; each target file
// switched On has its directory. Texts are made locale text by `toLocale`.
CheckResult CheckScreens(const CheckRequest& request, const TextConverter& toLocale);

}  // namespace festra
