// ZIP archives made by the tests, in memory: members stored as they are
// (method 0), each with its CRC, a central directory and its end record,
// as PKZIP writes them. Another method number can be written into a member's
// headers to stand for the old PKZIP methods (6 is implode), whose data
// festra's reader cannot unpack.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace festra::testing {

struct ZipEntry {
  std::string Name;
  std::string Data;
  std::uint16_t Method = 0;  // written as it is; the data is stored either way
};

std::vector<std::uint8_t> ZipBytes(const std::vector<ZipEntry>& entries);
void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

// An archive of the test data that no tool here can write (PKZIP 1.x's
// shrink and implode), kept as base64 text: the bytes of the file `path`
// decoded.
std::vector<std::uint8_t> Base64FileBytes(const std::filesystem::path& path);

}  // namespace festra::testing
