// Members that libarchive cannot unpack (PKZIP 1.x's shrink and implode),
// unpacked by Info-ZIP's unzip: started without a shell, the archive handed
// over as an open file and the member's name taken literally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace festra {

// The program started ("unzip", found on PATH) and the package that has it.
extern const char* const UnzipProgramName;
extern const char* const UnzipPackage;

struct UnzippedMember {
  std::vector<std::uint8_t> Data;  // what was kept of it
  std::uint32_t Crc = 0;           // of all of it
  std::uint64_t Size = 0;
  // Why it could not be unpacked, in words; empty when it was.
  std::string Problem;
  bool NoProgram = false;  // unzip could not be started
};

// Unpacks the member `name` of the ZIP archive `archive`, keeping at most
// `keep` bytes of it.
UnzippedMember UnzipMember(std::span<const std::uint8_t> archive, std::string_view name,
                           std::size_t keep);

// The pattern of unzip's command line that matches only `name`: unzip reads
// its member names as wildcards, and a backslash makes the next character
// itself.
std::string UnzipLiteralName(std::string_view name);

// For tests: start another program in place of unzip ("" puts it back).
void UseUnzipForTests(const std::string& program);

}  // namespace festra
