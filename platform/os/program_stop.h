// Ending the program early. A stop is thrown, so that every dialog unwinds and
// the terminal is given back before the stop's line reaches standard output.
#pragma once

#include <cstdint>
#include <string>

#include "core/io_error.h"

namespace festra {

struct ProgramStop {
  int ExitCode;
  std::string Line;  // written to standard output after the terminal is restored
};

// An unchecked file operation failed: "Runtime error N", exit code N.
[[noreturn]] void RuntimeErrorStop(IoError error);

// Any other stop with its own line.
[[noreturn]] void StopProgram(int exitCode, std::string line);

}  // namespace festra
