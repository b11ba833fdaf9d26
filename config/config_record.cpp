#include "config/config_record.h"

#include <algorithm>

#include "util/byte_fields.h"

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
  r.SysopName = ReadCountedText(b, SysopNameAt, SysopNameMax);
  r.BbsName = ReadCountedText(b, BbsNameAt, BbsNameMax);
  GetBlock(b, Reserved62At, r.Reserved62);
  r.SourcePath = ReadCountedText(b, SourcePathAt, SourcePathMax);
  GetBlock(b, Reserved121At, r.Reserved121);
  r.ArchiveFile = ReadCountedText(b, ArchiveFileAt, ArchiveFileMax);
  r.AnsiFileType = ReadCountedText(b, AnsiFileTypeAt, FileTypeMax);
  r.AsciiFileType = ReadCountedText(b, AsciiFileTypeAt, FileTypeMax);
  r.GraphicFileType = ReadCountedText(b, GraphicFileTypeAt, FileTypeMax);
  r.GraphicSupport = ReadU16LE(b, GraphicSupportAt);
  r.BbsPackage = b[BbsPackageAt];
  GetBlock(b, Reserved200At, r.Reserved200);
  return r;
}

ConfigBytes EncodeConfigRecord(const ConfigRecord& r) {
  ConfigBytes b{};
  WriteCountedText(b, SysopNameAt, SysopNameMax, r.SysopName);
  WriteCountedText(b, BbsNameAt, BbsNameMax, r.BbsName);
  PutBlock(b, Reserved62At, r.Reserved62);
  WriteCountedText(b, SourcePathAt, SourcePathMax, r.SourcePath);
  PutBlock(b, Reserved121At, r.Reserved121);
  WriteCountedText(b, ArchiveFileAt, ArchiveFileMax, r.ArchiveFile);
  WriteCountedText(b, AnsiFileTypeAt, FileTypeMax, r.AnsiFileType);
  WriteCountedText(b, AsciiFileTypeAt, FileTypeMax, r.AsciiFileType);
  WriteCountedText(b, GraphicFileTypeAt, FileTypeMax, r.GraphicFileType);
  WriteU16LE(b, GraphicSupportAt, r.GraphicSupport);
  b[BbsPackageAt] = r.BbsPackage;
  PutBlock(b, Reserved200At, r.Reserved200);
  return b;
}

}  // namespace festra
