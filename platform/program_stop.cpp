#include "platform/program_stop.h"

namespace festra {

void RuntimeErrorStop(std::uint16_t code) {
  throw ProgramStop{code, "Runtime error " + std::to_string(code)};
}

void StopProgram(int exitCode, std::string line) {
  throw ProgramStop{exitCode, std::move(line)};
}

}  // namespace festra
