// Small FESTRA.DAT fixtures for the holiday tests: records and a scratch
// directory to work in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "holidays/holiday_record.h"
#include "tests/support/scratch_dir.h"

namespace festra::testing {

HolidayRecord Holiday(std::string name, HolidayType type, int month, int day, int week = 0,
                      int shift = 0, std::string screen = "HOLIDAY.BBS", int on = 1, int lock = 0);

// Ten reserved bytes counting up from `seed`.
std::vector<std::uint8_t> Reserved(std::uint8_t seed);

// Four records whose reserved bytes differ, the way another tool might have left them.
std::vector<HolidayRecord> FourHolidays();

// Records encoded one after the other, then `tail` (a part of a record).
std::vector<std::uint8_t> DatBytes(const std::vector<HolidayRecord>& records,
                                   const std::vector<std::uint8_t>& tail = {});

// Runs each test in a fresh directory of its own, FESTRA.DAT's home.
// The holiday and printing state start as a run does.
class HolidayFileTest : public InScratchDir {
 protected:
  void SetUp() override;
  void WriteDat(const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> ReadDat() const;
  bool DatExists() const;
};

}  // namespace festra::testing
