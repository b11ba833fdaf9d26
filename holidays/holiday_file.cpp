#include "holidays/holiday_file.h"

namespace festra {

HolidayRecord HolidayArray::Record(int n) const {
  if (!Has(n)) return {};
  const auto at = static_cast<std::size_t>(n - 1) * HolidayRecordSize;
  return DecodeHoliday(
      std::span<const std::uint8_t, HolidayRecordSize>(Bytes.data() + at, HolidayRecordSize));
}

void HolidayArray::SetRecord(int n, const HolidayRecord& record) {
  if (!Has(n)) return;
  const auto bytes = EncodeHoliday(record);
  std::copy(bytes.begin(), bytes.end(),
            Bytes.begin() + static_cast<std::ptrdiff_t>((n - 1) * HolidayRecordSize));
}

bool LoadHolidays(HolidayArray& array) {
  array.Clear();
  return false;
}

void SaveHolidays(const HolidayArray&) {}

bool AppendHoliday(const HolidayRecord&) {
  return false;
}

bool DeleteHoliday(HolidayArray&, int) {
  return false;
}

}  // namespace festra
