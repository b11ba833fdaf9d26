#include "tests/support/holiday_fixtures.h"

#include <algorithm>

#include "holidays/run_state.h"
#include "print/run_state.h"

namespace festra::testing {

namespace fs = std::filesystem;

void HolidayFileTest::SetUp() {
  InScratchDir::SetUp();
  ResetHolidaysState();
  ResetPrintState();
}

HolidayRecord Holiday(std::string name, HolidayType type, int month, int day, int week, int shift,
                      std::string screen, int on, int lock) {
  HolidayRecord r;
  r.Name = std::move(name);
  r.ScreenFileName = std::move(screen);
  r.Type = type;
  r.Month = static_cast<std::uint16_t>(month);
  r.Day = static_cast<std::uint16_t>(day);
  r.Week = static_cast<std::uint16_t>(week);
  r.Shift = static_cast<std::int8_t>(shift);
  r.OnOffSwitch = static_cast<std::uint8_t>(on);
  r.AuthorLock = static_cast<std::uint8_t>(lock);
  return r;
}

std::vector<std::uint8_t> Reserved(std::uint8_t seed) {
  std::vector<std::uint8_t> r(10);
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(seed + i);
  return r;
}

std::vector<HolidayRecord> FourHolidays() {
  std::vector<HolidayRecord> records = {
      Holiday("New Year", HolidayConstant, 1, 1),
      Holiday("Mother's Day", HolidayVariable, 5, 0, 2),
      Holiday("Independence Day", HolidayConstant, 7, 4),
      Holiday("Christmas", HolidayConstant, 12, 25),
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto r = Reserved(static_cast<std::uint8_t>(0xA0 + 16 * i));
    std::copy(r.begin(), r.end(), records[i].Reserved.begin());
  }
  return records;
}

std::vector<std::uint8_t> DatBytes(const std::vector<HolidayRecord>& records,
                                   const std::vector<std::uint8_t>& tail) {
  std::vector<std::uint8_t> out;
  for (const auto& r : records) {
    const auto bytes = EncodeHoliday(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

void HolidayFileTest::WriteDat(const std::vector<std::uint8_t>& bytes) {
  WriteBytes(dir_ / "FESTRA.DAT", bytes);
}

std::vector<std::uint8_t> HolidayFileTest::ReadDat() const {
  return ReadBytes(dir_ / "FESTRA.DAT");
}

bool HolidayFileTest::DatExists() const {
  return fs::exists(dir_ / "FESTRA.DAT");
}

}  // namespace festra::testing
