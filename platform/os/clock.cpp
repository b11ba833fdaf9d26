#include "platform/os/clock.h"

#include <cstdlib>
#include <ctime>

namespace festra {

int WeekDayOf(int year, int month, int day) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

std::optional<DateRecord> ParseDateSetting(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int monthLength = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > monthLength) return std::nullopt;
  DateRecord d;
  d.Year = static_cast<std::uint16_t>(year);
  d.Month = static_cast<std::uint16_t>(month);
  d.Day = static_cast<std::uint16_t>(day);
  d.WeekDay = static_cast<std::uint8_t>(WeekDayOf(year, month, day));
  return d;
}

DateRecord WithYear(const DateRecord& date, int year) {
  DateRecord d = date;
  d.Year = static_cast<std::uint16_t>(year);
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (d.Month == 2 && d.Day == 29 && !leap) d.Day = 28;
  d.WeekDay = static_cast<std::uint8_t>(WeekDayOf(year, d.Month, d.Day));
  return d;
}

DateRecord ReadToday(std::string& error) {
  error.clear();
  if (const char* setting = std::getenv("FESTRA_TODAY"); setting != nullptr) {
    if (auto d = ParseDateSetting(setting)) return *d;
    error = std::string("FESTRA_TODAY must be a date written YYYY-MM-DD, not '") + setting + "'";
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateRecord d;
  d.Year = static_cast<std::uint16_t>(local.tm_year + 1900);
  d.Month = static_cast<std::uint16_t>(local.tm_mon + 1);
  d.Day = static_cast<std::uint16_t>(local.tm_mday);
  d.WeekDay = static_cast<std::uint8_t>(local.tm_wday);
  return d;
}

}  // namespace festra
