#include "swap/swap_record.h"

#include <algorithm>

#include "util/byte_fields.h"

namespace festra {

void EncodeTargetFile(const TargetFileRecord& record,
                      std::span<std::uint8_t, TargetFileRecordSize> out) {
  WriteCountedText(out, TargetNameOffset, TargetNameMax, record.TargetName);
  WriteCountedText(out, TargetPathOffset, TargetPathMax, record.TargetPath);
  out[FlaggedForHolidayOffset] = record.FlaggedForHoliday;
  out[OnOffSwitchOffset] = record.OnOffSwitch;
  out[SequenceTypeOffset] = record.SequenceType;
  out[LastCopiedOffset] = record.LastCopied;
  for (std::size_t i = 0; i < SwapScreenCount; ++i) {
    WriteCountedText(out, SwapScreensOffset + i * SwapScreenSlotSize, SwapScreenNameMax,
                     record.SwapScreens[i]);
  }
  std::copy(record.Reserved.begin(), record.Reserved.end(), out.begin() + TargetReservedOffset);
}

TargetFileRecord DecodeTargetFile(std::span<const std::uint8_t, TargetFileRecordSize> in) {
  TargetFileRecord record;
  record.TargetName = ReadCountedText(in, TargetNameOffset, TargetNameMax);
  record.TargetPath = ReadCountedText(in, TargetPathOffset, TargetPathMax);
  record.FlaggedForHoliday = in[FlaggedForHolidayOffset];
  record.OnOffSwitch = in[OnOffSwitchOffset];
  record.SequenceType = in[SequenceTypeOffset];
  record.LastCopied = in[LastCopiedOffset];
  for (std::size_t i = 0; i < SwapScreenCount; ++i) {
    record.SwapScreens[i] =
        ReadCountedText(in, SwapScreensOffset + i * SwapScreenSlotSize, SwapScreenNameMax);
  }
  std::copy_n(in.begin() + TargetReservedOffset, TargetReservedSize, record.Reserved.begin());
  return record;
}

void EncodeSwapDatabase(const SwapDatabase& db, std::span<std::uint8_t, SwapDatabaseSize> out) {
  for (std::size_t i = 0; i < TargetFileCount; ++i) {
    EncodeTargetFile(db.Targets[i],
                     out.subspan(i * TargetFileRecordSize).first<TargetFileRecordSize>());
  }
}

SwapDatabase DecodeSwapDatabase(std::span<const std::uint8_t, SwapDatabaseSize> in) {
  SwapDatabase db;
  for (std::size_t i = 0; i < TargetFileCount; ++i) {
    db.Targets[i] =
        DecodeTargetFile(in.subspan(i * TargetFileRecordSize).first<TargetFileRecordSize>());
  }
  return db;
}

std::string OffOnText(std::uint8_t value) {
  if (value == 0) return "Off";
  if (value == 1) return "On";
  return std::to_string(value);
}

std::string SequenceTypeText(std::uint8_t value) {
  if (value == SequenceRandom) return "Random";
  if (value == SequenceSequential) return "Sequential";
  return std::to_string(value);
}

}  // namespace festra
