// ZIP archives of holiday screens, read through libarchive. The library is
// loaded only when an archive is read, so that the program starts as fast
// and small without it; a machine without it gets a clear message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace festra {

// The library festra loads ("libarchive.so.13"), and the package that has it.
extern const char* const ArchiveLibraryName;
extern const char* const ArchiveLibraryPackage;

struct ArchiveMember {
  std::string Name;  // as stored (DOS archives: the name in code page 437)
  bool DataRead = false;
  // Why its data could not be read ("Unsupported ZIP compression method
  // (6: implode)", "ZIP bad CRC"), when it was read; empty when it could.
  std::string Unreadable;
  std::vector<std::uint8_t> Data;  // what was kept of it
};

struct ArchiveScan {
  std::vector<ArchiveMember> Members;  // in the archive's order
  // Why the archive could not be read to its end (damaged, truncated, not a
  // ZIP archive, the library missing); empty when it was read whole.
  std::string Error;
  bool NoLibrary = false;  // the library could not be loaded
};

struct ArchiveScanOptions {
  // The members whose data is read (which checks it); none when empty.
  std::function<bool(std::string_view name)> ReadData;
  // How much of the data read is kept in the member, at most.
  std::size_t KeepBytes = 0;
};

// Lists the members of the ZIP archive held in `bytes`. Old PKZIP methods
// (shrink, reduce, implode) do not stop the listing; reading such a member's
// data gives its Unreadable reason.
ArchiveScan ScanZipArchive(std::span<const std::uint8_t> bytes,
                           const ArchiveScanOptions& options = {});

// Names as DOS compares them: equal but for the case of ASCII letters.
bool SameDosName(std::string_view a, std::string_view b);

// For tests: load another file in place of the library ("" puts it back).
void UseArchiveLibraryForTests(const std::string& name);

}  // namespace festra
