/*
 * Any error other than the two for absence still counts as present.
 */
#include "platform/files/file_exists.h"

#include "platform/files/dos_file.h"

namespace festra {

bool FileExists(const std::string& name) {
  const IoError err = FileAttributes(name);
  return err != DosFileNotFound && err != DosPathNotFound;
}

}  // namespace festra
