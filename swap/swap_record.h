// FESTRA.SWP's record: twenty target files, each with its path, switches,
// sequence type and up to 100 swap screens. The swapper reads the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace festra {

constexpr int TargetFileCount = 20;
constexpr int SwapScreenCount = 100;

constexpr std::size_t TargetNameMax = 8;
constexpr std::size_t TargetPathMax = 50;
constexpr std::size_t SwapScreenNameMax = 12;

// Offsets inside one target file record.
constexpr std::size_t TargetNameOffset = 0;
constexpr std::size_t TargetPathOffset = 9;
constexpr std::size_t FlaggedForHolidayOffset = 60;
constexpr std::size_t OnOffSwitchOffset = 61;
constexpr std::size_t SequenceTypeOffset = 62;
constexpr std::size_t LastCopiedOffset = 63;
constexpr std::size_t SwapScreensOffset = 64;
constexpr std::size_t SwapScreenSlotSize = SwapScreenNameMax + 1;
constexpr std::size_t TargetReservedOffset =
    SwapScreensOffset + SwapScreenCount * SwapScreenSlotSize;
constexpr std::size_t TargetReservedSize = 180;

constexpr std::size_t TargetFileRecordSize = 1544;
constexpr std::size_t SwapDatabaseSize = TargetFileCount * TargetFileRecordSize;

static_assert(TargetPathOffset == TargetNameOffset + 1 + TargetNameMax);
static_assert(FlaggedForHolidayOffset == TargetPathOffset + 1 + TargetPathMax);
static_assert(TargetReservedOffset == 1364);
static_assert(TargetReservedOffset + TargetReservedSize == TargetFileRecordSize);
static_assert(SwapDatabaseSize == 30880);

constexpr std::uint8_t SequenceRandom = 0;
constexpr std::uint8_t SequenceSequential = 1;

struct TargetFileRecord {
  std::string TargetName;
  std::string TargetPath;
  std::uint8_t FlaggedForHoliday = 0;  // 0 Off, 1 On
  std::uint8_t OnOffSwitch = 0;        // 0 Off, 1 On
  std::uint8_t SequenceType = 0;       // SequenceRandom or SequenceSequential
  std::uint8_t LastCopied = 0;
  std::array<std::string, SwapScreenCount> SwapScreens;
  std::array<std::uint8_t, TargetReservedSize> Reserved{};  // kept as read

  bool operator==(const TargetFileRecord&) const = default;
};

struct SwapDatabase {
  std::array<TargetFileRecord, TargetFileCount> Targets;

  // Target files are numbered 1 to 20.
  TargetFileRecord& Target(int n) { return Targets[static_cast<std::size_t>(n - 1)]; }
  const TargetFileRecord& Target(int n) const { return Targets[static_cast<std::size_t>(n - 1)]; }
  bool operator==(const SwapDatabase&) const = default;
};

// Texts are written with zeros behind them; length bytes larger than their
// field are read as the field's full width.
void EncodeTargetFile(const TargetFileRecord& record,
                      std::span<std::uint8_t, TargetFileRecordSize> out);
TargetFileRecord DecodeTargetFile(std::span<const std::uint8_t, TargetFileRecordSize> in);

void EncodeSwapDatabase(const SwapDatabase& db, std::span<std::uint8_t, SwapDatabaseSize> out);
SwapDatabase DecodeSwapDatabase(std::span<const std::uint8_t, SwapDatabaseSize> in);

// The texts the menus show for the byte switches; a value the program never
// writes (above 1) is shown as its number.
std::string OffOnText(std::uint8_t value);
std::string SequenceTypeText(std::uint8_t value);

}  // namespace festra
