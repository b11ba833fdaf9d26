#include "swap/swap_record.h"

#include <algorithm>

namespace festra {

namespace {

void PutText(std::span<std::uint8_t> field, const std::string& text) {
  const std::size_t max = field.size() - 1;
  const std::size_t len = std::min(text.size(), max);
  std::fill(field.begin(), field.end(), 0);
  field[0] = static_cast<std::uint8_t>(len);
  std::copy_n(text.begin(), len, field.begin() + 1);
}

std::string GetText(std::span<const std::uint8_t> field) {
  const std::size_t len = std::min<std::size_t>(field[0], field.size() - 1);
  return std::string(field.begin() + 1, field.begin() + 1 + static_cast<std::ptrdiff_t>(len));
}

}  // namespace

void EncodeTargetFile(const TargetFileRecord& record,
                      std::span<std::uint8_t, TargetFileRecordSize> out) {
  PutText(out.subspan(TargetNameOffset, 1 + TargetNameMax), record.TargetName);
  PutText(out.subspan(TargetPathOffset, 1 + TargetPathMax), record.TargetPath);
  out[FlaggedForHolidayOffset] = record.FlaggedForHoliday;
  out[OnOffSwitchOffset] = record.OnOffSwitch;
  out[SequenceTypeOffset] = record.SequenceType;
  out[LastCopiedOffset] = record.LastCopied;
  for (std::size_t i = 0; i < SwapScreenCount; ++i) {
    PutText(out.subspan(SwapScreensOffset + i * SwapScreenSlotSize, SwapScreenSlotSize),
            record.SwapScreens[i]);
  }
  std::copy(record.Reserved.begin(), record.Reserved.end(), out.begin() + TargetReservedOffset);
}

TargetFileRecord DecodeTargetFile(std::span<const std::uint8_t, TargetFileRecordSize> in) {
  TargetFileRecord record;
  record.TargetName = GetText(in.subspan(TargetNameOffset, 1 + TargetNameMax));
  record.TargetPath = GetText(in.subspan(TargetPathOffset, 1 + TargetPathMax));
  record.FlaggedForHoliday = in[FlaggedForHolidayOffset];
  record.OnOffSwitch = in[OnOffSwitchOffset];
  record.SequenceType = in[SequenceTypeOffset];
  record.LastCopied = in[LastCopiedOffset];
  for (std::size_t i = 0; i < SwapScreenCount; ++i) {
    record.SwapScreens[i] =
        GetText(in.subspan(SwapScreensOffset + i * SwapScreenSlotSize, SwapScreenSlotSize));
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
