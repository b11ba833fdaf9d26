// FESTRA.INI's one 300-byte record, which the swapper reads, and the table of
// BBS packages whose index it stores.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace festra {

constexpr std::size_t ConfigRecordSize = 300;

// Longest text of each string field.
constexpr std::size_t SysopNameMax = 30;
constexpr std::size_t BbsNameMax = 30;
constexpr std::size_t SourcePathMax = 50;
constexpr std::size_t ArchiveFileMax = 12;
constexpr std::size_t FileTypeMax = 3;

struct ConfigRecord {
  std::string SysopName;
  std::string BbsName;
  std::array<std::uint8_t, 8> Reserved62{};  // kept as read
  std::string SourcePath;
  std::array<std::uint8_t, 51> Reserved121{};  // kept as read
  std::string ArchiveFile;
  std::string AnsiFileType;
  std::string AsciiFileType;
  std::string GraphicFileType;
  std::uint16_t GraphicSupport = 0;             // 0 No, 1 Yes
  std::uint8_t BbsPackage = 0;                  // index into BbsPackageTable
  std::array<std::uint8_t, 100> Reserved200{};  // kept as read

  bool operator==(const ConfigRecord&) const = default;
};

using ConfigBytes = std::array<std::uint8_t, ConfigRecordSize>;

// Length bytes larger than their field are read as the field's maximum.
ConfigRecord DecodeConfigRecord(std::span<const std::uint8_t, ConfigRecordSize> bytes);
// Texts longer than their field are cut; bytes behind each text are zero.
ConfigBytes EncodeConfigRecord(const ConfigRecord& record);

// Each entry: the package's name in 15 columns, then its clear-screen code.
// Entry 0 only stands for a record that names no package yet.
inline constexpr std::array<std::string_view, 7> BbsPackageTable = {
    "Disabled",
    "Disabled",
    "Wildcat! 3.x   @CLS@",
    "Renegade       %CL",
    "ANSI Normal    \x1B[2J",
    "PCBoard        @cls@",
    "RBBS           {CS",
};
constexpr std::uint8_t BbsPackageCount = 6;  // entries offered: 1 to 6

}  // namespace festra
