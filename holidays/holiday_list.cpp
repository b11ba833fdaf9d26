#include "holidays/holiday_list.h"

#include "holidays/holiday_dates.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {

std::int32_t LineRecordNumber(const MenuItemText& line) {
  const auto* b = line.Bytes.data() + 82;
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

void SetLineRecordNumber(MenuItemText& line, std::int32_t record) {
  const auto v = static_cast<std::uint32_t>(record);
  for (int i = 0; i < 4; ++i) line.Bytes[82 + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string HolidayLineText(std::string_view dateText, const HolidayRecord& record) {
  std::string text(dateText);
  text += ' ';
  text += PadRight(record.Name, 31);
  text += OnOffText(record);
  return text.substr(0, 80);
}

namespace {

void StoreLine(HolidayList& list, std::size_t& lines, std::string_view dateText,
               const HolidayRecord& record, int number) {
  MenuItemText& slot = list[lines++];
  slot.SetText(HolidayLineText(dateText, record));
  SetLineRecordNumber(slot, number);
}

}  // namespace

bool FillHolidayList(const HolidayArray& array, HolidayList& list) {
  list.clear();
  const Friday13Dates friday13 = FindFriday13Holiday(array);

  // One line per whole record, and one more for each further Friday the 13th
  // of every Friday-the-13th holiday.
  std::size_t lines = static_cast<std::size_t>(array.Count());
  if (friday13.Count > 1) {
    for (int n = 1; n <= array.Count(); ++n)
      if (IsFriday13Holiday(array.Record(n))) lines += static_cast<std::size_t>(friday13.Count - 1);
  }
  if (!Reserve(list, lines)) return false;

  // Records in file order, so that table holidays take their pairs in that order.
  TableCounter = 0;
  std::size_t stored = 0;
  for (int n = 1; n <= array.Count(); ++n) {
    const HolidayRecord record = array.Record(n);
    std::string dateText = HolidayDateText(record);
    if (IsFriday13Holiday(record) && friday13.Count > 0) {
      dateText = friday13.Dates[0];
      for (int k = 1; k < friday13.Count; ++k)
        StoreLine(list, stored, friday13.Dates[static_cast<std::size_t>(k)], record, n);
    }
    StoreLine(list, stored, dateText, record, n);
  }
  return true;
}

}  // namespace festra
