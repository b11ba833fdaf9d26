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
  std::string Name;          // as the central directory stores it (DOS archives: code page 437)
  std::uint16_t Method = 0;  // its compression method (1 shrink, 6 implode, 8 deflate)
  bool Encrypted = false;
  bool Zip64 = false;  // its sizes or offset need ZIP64
  bool DataRead = false;
  // Why its data could not be read ("it is encrypted", "ZIP bad CRC"), when
  // it was read; empty when it could.
  std::string Unreadable;
  // Nobody can unpack it (a bad CRC, damaged data, encrypted), not only this
  // machine (a method no unpacker here reads, unzip missing).
  bool Broken = false;
  std::vector<std::uint8_t> Data;  // what was kept of it
};

struct ArchiveScan {
  std::vector<ArchiveMember> Members;  // in the central directory's order
  // Why the archive could not be read to its end (damaged, truncated, not a
  // ZIP archive, the library missing); empty when it was read whole.
  std::string Error;
  bool NoLibrary = false;     // the library could not be loaded
  std::string LibraryNeeded;  // then "needs NAME (Debian package PACKAGE)"
  // The end record, central directory and local headers disagree: no
  // unpacker can be trusted with it, and none of it is shown.
  bool Damaged = false;
  bool Zip64 = false;   // it has a ZIP64 end record
  bool NotZip = false;  // it is no ZIP archive at all
};

struct ArchiveScanOptions {
  // The members whose data is read (which checks it); none when empty.
  std::function<bool(std::string_view name)> ReadData;
  // How much of the data read is kept in the member, at most.
  std::size_t KeepBytes = 0;
};

// Lists the members of the ZIP archive held in `bytes` by its central
// directory, once its parts agree. Data is read through libarchive, and
// shrink and implode, which it cannot read, through Info-ZIP's unzip; reduce,
// which neither reads, gives its Unreadable reason.
ArchiveScan ScanZipArchive(std::span<const std::uint8_t> bytes,
                           const ArchiveScanOptions& options = {});

// Names as DOS compares them: equal but for the case of ASCII letters.
bool SameDosName(std::string_view a, std::string_view b);

// For tests: load another file in place of the library ("" puts it back).
void UseArchiveLibraryForTests(const std::string& name);

}  // namespace festra
