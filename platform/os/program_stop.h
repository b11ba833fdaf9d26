// Ending the program early. A stop is thrown, so that every dialog unwinds and
// the terminal is given back before the stop's line reaches standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/io_error.h"

namespace festra {

struct ProgramStop {
  int ExitCode;
  std::string Line;    // written to standard output after the terminal is restored
  std::string Detail;  // when not empty, written to standard error after the line
};

// An unchecked file operation failed: "Runtime error N", exit code N.
[[noreturn]] void RuntimeErrorStop(IoError error);

// The same on the file named `file` (as festra opened it): standard error
// then says which file and why, "festra: FESTRA.INI: Permission denied".
[[noreturn]] void RuntimeErrorStop(IoError error, std::string_view file);

// Why an operation on `file` failed with `error`, in the words of the
// system's own messages; `file` tells a refused special file from a
// refused plain one.
std::string StopReason(IoError error, std::string_view file);

// Any other stop with its own line.
[[noreturn]] void StopProgram(int exitCode, std::string line);

}  // namespace festra
