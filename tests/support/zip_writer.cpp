#include "tests/support/zip_writer.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

namespace festra::testing {

namespace {

std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char ch : data) {
    crc ^= static_cast<std::uint8_t>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// The fields a local header and the central directory share, from the
// version needed to the name's length.
void PutCommon(std::vector<std::uint8_t>& out, const ZipEntry& e) {
  Put16(out, 20);        // version needed: 2.0
  Put16(out, 0);         // flags
  Put16(out, e.Method);  // compression method
  Put16(out, 0x6000);    // time 12:00
  Put16(out, 0x2199);    // date 1996-12-25
  Put32(out, Crc32(e.Data));
  Put32(out, static_cast<std::uint32_t>(e.Data.size()));  // compressed size
  Put32(out, static_cast<std::uint32_t>(e.Data.size()));  // size
  Put16(out, static_cast<std::uint32_t>(e.Name.size()));
  Put16(out, 0);  // extra field length
}

}  // namespace

std::vector<std::uint8_t> ZipBytes(const std::vector<ZipEntry>& entries) {
  std::vector<std::uint8_t> out, directory;
  for (const ZipEntry& e : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    Put32(out, 0x04034B50);  // local file header
    PutCommon(out, e);
    PutText(out, e.Name);
    PutText(out, e.Data);
    Put32(directory, 0x02014B50);  // central directory header
    Put16(directory, 20);          // made by: MS-DOS, 2.0
    PutCommon(directory, e);
    Put16(directory, 0);  // comment length
    Put16(directory, 0);  // disk number
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    PutText(directory, e.Name);
  }
  const auto start = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  Put32(out, 0x06054B50);  // end of central directory
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(directory.size()));
  Put32(out, start);
  Put16(out, 0);  // comment length
  return out;
}

void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  const std::vector<std::uint8_t> bytes = ZipBytes(entries);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Base64FileBytes(const std::filesystem::path& path) {
  static constexpr std::string_view Alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text.str()) {
    const auto at = Alphabet.find(c);
    if (at == std::string_view::npos) continue;  // line ends, padding
    bits = bits << 6 | static_cast<std::uint32_t>(at);
    if (++count % 4 == 0) {
      for (const int shift : {16, 8, 0}) out.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
  }
  if (count % 4 == 3) {
    out.push_back(static_cast<std::uint8_t>(bits >> 10));
    out.push_back(static_cast<std::uint8_t>(bits >> 2));
  } else if (count % 4 == 2) {
    out.push_back(static_cast<std::uint8_t>(bits >> 4));
  }
  return out;
}

}  // namespace festra::testing
