#pragma once

#include <string>

namespace festra {

// True unless the file system answers "file not found" or "path not found";
// a directory counts as present. Nothing is opened or created.
bool FileExists(const std::string& name);

}  // namespace festra
