/*
 * Looks for a file under the name as given, then in the supplied files folder.
 */
#include "platform/files/supplied_file.h"

#include <cstdlib>

#include "platform/files/dos_file.h"

namespace festra {

namespace {

// Any error but these two counts as present, so such a name still ends the search.
bool Present(const std::string& name) {
  const IoError err = FileAttributes(name);
  return err != DosFileNotFound && err != DosPathNotFound;
}

}  // namespace

std::string SuppliedFilesFolder() {
  const char* setting = std::getenv("FESTRA_SHARE_DIR");
  if (setting != nullptr && *setting != '\0') return setting;
  return FESTRA_SUPPLIED_FILES;
}

std::string SuppliedFileName(const std::string& name) {
  if (Present(name)) return name;
  std::string installed = SuppliedFilesFolder();
  if (!installed.empty() && installed.back() != '/') installed += '/';
  installed += name;
  // With neither there, the caller gets its own name back.
  return Present(installed) ? installed : name;
}

}  // namespace festra
