#include "config/config_record.h"

#include <algorithm>

namespace festra {

namespace {

// Offsets and sizes of the fields; each string field is a length byte and
// room for its longest text.
constexpr std::size_t SysopNameAt = 0;
constexpr std::size_t BbsNameAt = 31;
constexpr std::size_t Reserved62At = 62;
constexpr std::size_t SourcePathAt = 70;
constexpr std::size_t Reserved121At = 121;
constexpr std::size_t ArchiveFileAt = 172;
constexpr std::size_t AnsiFileTypeAt = 185;
constexpr std::size_t AsciiFileTypeAt = 189;
constexpr std::size_t GraphicFileTypeAt = 193;
constexpr std::size_t GraphicSupportAt = 197;
constexpr std::size_t BbsPackageAt = 199;
constexpr std::size_t Reserved200At = 200;

static_assert(BbsNameAt == SysopNameAt + 1 + SysopNameMax);
static_assert(Reserved62At == BbsNameAt + 1 + BbsNameMax);
static_assert(SourcePathAt == Reserved62At + std::tuple_size_v<decltype(ConfigRecord::Reserved62)>);
static_assert(Reserved121At == SourcePathAt + 1 + SourcePathMax);
static_assert(ArchiveFileAt ==
              Reserved121At + std::tuple_size_v<decltype(ConfigRecord::Reserved121)>);
static_assert(AnsiFileTypeAt == ArchiveFileAt + 1 + ArchiveFileMax);
static_assert(AsciiFileTypeAt == AnsiFileTypeAt + 1 + FileTypeMax);
static_assert(GraphicFileTypeAt == AsciiFileTypeAt + 1 + FileTypeMax);
static_assert(GraphicSupportAt == GraphicFileTypeAt + 1 + FileTypeMax);
static_assert(BbsPackageAt == GraphicSupportAt + 2);
static_assert(Reserved200At == BbsPackageAt + 1);
static_assert(ConfigRecordSize ==
              Reserved200At + std::tuple_size_v<decltype(ConfigRecord::Reserved200)>);

using Bytes = std::span<const std::uint8_t, ConfigRecordSize>;

std::string GetText(Bytes b, std::size_t at, std::size_t max) {
  const std::size_t len = std::min<std::size_t>(b[at], max);
  return std::string(reinterpret_cast<const char*>(b.data() + at + 1), len);
}

void PutText(ConfigBytes& b, std::size_t at, std::size_t max, const std::string& text) {
  const std::size_t len = std::min(text.size(), max);
  b[at] = static_cast<std::uint8_t>(len);
  std::copy_n(text.begin(), len, b.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

template <std::size_t N>
void GetBlock(Bytes b, std::size_t at, std::array<std::uint8_t, N>& out) {
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
}

template <std::size_t N>
void PutBlock(ConfigBytes& b, std::size_t at, const std::array<std::uint8_t, N>& in) {
  std::copy(in.begin(), in.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

ConfigRecord DecodeConfigRecord(Bytes b) {
  ConfigRecord r;
  r.SysopName = GetText(b, SysopNameAt, SysopNameMax);
  r.BbsName = GetText(b, BbsNameAt, BbsNameMax);
  GetBlock(b, Reserved62At, r.Reserved62);
  r.SourcePath = GetText(b, SourcePathAt, SourcePathMax);
  GetBlock(b, Reserved121At, r.Reserved121);
  r.ArchiveFile = GetText(b, ArchiveFileAt, ArchiveFileMax);
  r.AnsiFileType = GetText(b, AnsiFileTypeAt, FileTypeMax);
  r.AsciiFileType = GetText(b, AsciiFileTypeAt, FileTypeMax);
  r.GraphicFileType = GetText(b, GraphicFileTypeAt, FileTypeMax);
  r.GraphicSupport =
      static_cast<std::uint16_t>(b[GraphicSupportAt] | (b[GraphicSupportAt + 1] << 8));
  r.BbsPackage = b[BbsPackageAt];
  GetBlock(b, Reserved200At, r.Reserved200);
  return r;
}

ConfigBytes EncodeConfigRecord(const ConfigRecord& r) {
  ConfigBytes b{};
  PutText(b, SysopNameAt, SysopNameMax, r.SysopName);
  PutText(b, BbsNameAt, BbsNameMax, r.BbsName);
  PutBlock(b, Reserved62At, r.Reserved62);
  PutText(b, SourcePathAt, SourcePathMax, r.SourcePath);
  PutBlock(b, Reserved121At, r.Reserved121);
  PutText(b, ArchiveFileAt, ArchiveFileMax, r.ArchiveFile);
  PutText(b, AnsiFileTypeAt, FileTypeMax, r.AnsiFileType);
  PutText(b, AsciiFileTypeAt, FileTypeMax, r.AsciiFileType);
  PutText(b, GraphicFileTypeAt, FileTypeMax, r.GraphicFileType);
  b[GraphicSupportAt] = static_cast<std::uint8_t>(r.GraphicSupport & 0xFF);
  b[GraphicSupportAt + 1] = static_cast<std::uint8_t>(r.GraphicSupport >> 8);
  b[BbsPackageAt] = r.BbsPackage;
  PutBlock(b, Reserved200At, r.Reserved200);
  return b;
}

}  // namespace festra
