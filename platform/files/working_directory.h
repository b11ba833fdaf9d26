// The directory whose data files the program works on.
#pragma once

#include <string>

#include "core/io_error.h"

namespace festra {

// Makes `directory` the current directory; 0, or the DOS error (3 when it is
// missing or not a directory, 5 when it may not be entered).
[[nodiscard]] IoError ChangeDirectory(const std::string& directory);

}  // namespace festra
