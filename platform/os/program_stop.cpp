#include "platform/os/program_stop.h"

namespace festra {

void RuntimeErrorStop(IoError error) {
  throw ProgramStop{error.Code, "Runtime error " + std::to_string(error.Code)};
}

void StopProgram(int exitCode, std::string line) {
  throw ProgramStop{exitCode, std::move(line)};
}

}  // namespace festra
