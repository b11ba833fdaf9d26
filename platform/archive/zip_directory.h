// The structure of a ZIP archive as PKUNZIP reads it: the end record, the
// central directory it points to, and each member's local header where the
// directory says. An unpacker goes by the central directory; an archive whose
// three parts disagree is one that PKUNZIP, unzip and the swapper refuse or
// misread, so it counts as damaged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace festra {

struct ZipDirectoryEntry {
  std::string Name;  // as the central directory stores it
  std::uint16_t Flags = 0;
  std::uint16_t Method = 0;
  std::uint32_t Crc = 0;
  std::uint64_t CompressedSize = 0, Size = 0;
  std::uint64_t LocalOffset = 0;
  bool Zip64 = false;  // its sizes or offset are in a ZIP64 extra field

  bool Encrypted() const { return (Flags & 1) != 0; }
};

struct ZipDirectory {
  std::vector<ZipDirectoryEntry> Entries;  // in the central directory's order
  bool Zip64 = false;                      // the archive has a ZIP64 end record
  // Why the parts disagree, naming the member; empty when they agree.
  std::string Damage;
  bool NotZip = false;  // no end record, and no member at its start either
};

ZipDirectory ReadZipDirectory(std::span<const std::uint8_t> bytes);

// An archive of the one member `entry` of `bytes` (a directory entry of
// ReadZipDirectory), its data as it is, stored under the plain name `name`:
// for an unpacker that picks members by name, which would also meet other
// members stored under the same name, or convert a DOS name's code page 437
// letters before it compares them.
std::vector<std::uint8_t> ZipOfOneMember(std::span<const std::uint8_t> bytes,
                                         const ZipDirectoryEntry& entry, const std::string& name);

// The name of compression method `method` ("shrink", "deflate64"), or its
// number for one without a name.
std::string ZipMethodName(std::uint16_t method);

// Whether PKUNZIP 2.04g, the unpacker of the swapper's time, reads `method`:
// store, shrink, reduce, implode and deflate.
bool DosUnpackerReads(std::uint16_t method);

// The CRC-32 of ZIP archives.
std::uint32_t ZipCrc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

}  // namespace festra
