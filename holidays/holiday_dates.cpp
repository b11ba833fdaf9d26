#include "holidays/holiday_dates.h"

#include "holidays/holiday_file.h"

namespace festra {

const std::array<MonthEntry, 12> MonthTable = {{
    {"January", 31},
    {"February", 28},
    {"March", 31},
    {"April", 30},
    {"May", 31},
    {"June", 30},
    {"July", 31},
    {"August", 31},
    {"September", 30},
    {"October", 31},
    {"November", 30},
    {"December", 31},
}};

const std::array<std::string_view, 7> WeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

const std::array<std::string_view, 5> WeekNames = {"1st", "2nd", "3rd", "4th", "Last"};

// clang-format off
const std::array<std::array<std::uint8_t, 2 * YearTablePairs>, 8> YearTable = {{
    // 1993
    {2, 23, 2, 24, 4, 4, 4, 6, 4, 8, 4, 9, 4, 11, 5, 16, 5, 27, 6, 6, 6, 6, 9, 16, 9, 25, 12, 9},
    // 1994
    {2, 15, 2, 16, 3, 27, 3, 27, 3, 31, 4, 1, 4, 3, 5, 8, 5, 12, 5, 22, 5, 29, 9, 6, 9, 15, 11, 28},
    // 1995
    {2, 28, 3, 1, 4, 9, 4, 15, 4, 13, 4, 14, 4, 16, 5, 21, 5, 25, 6, 4, 6, 11, 9, 25, 10, 4, 10, 18},
    // 1996
    {2, 20, 2, 21, 3, 31, 4, 4, 4, 4, 4, 5, 4, 7, 5, 12, 5, 16, 5, 26, 6, 2, 9, 14, 9, 23, 12, 6},
    // 1997
    {2, 11, 2, 12, 3, 23, 0, 0, 3, 27, 3, 28, 3, 30, 5, 4, 5, 9, 5, 18, 5, 25, 0, 0, 0, 0, 0, 0},
    // 1998
    {2, 24, 2, 25, 4, 5, 0, 0, 4, 9, 4, 10, 4, 12, 5, 17, 5, 21, 5, 31, 6, 7, 0, 0, 0, 0, 0, 0},
    // 1999
    {2, 16, 2, 17, 3, 28, 0, 0, 4, 1, 4, 2, 4, 4, 5, 9, 5, 13, 5, 23, 5, 30, 0, 0, 0, 0, 0, 0},
    // 2000
    {3, 7, 3, 8, 4, 16, 0, 0, 4, 20, 4, 21, 4, 23, 5, 28, 6, 2, 6, 11, 6, 18, 0, 0, 0, 0, 0, 0},
}};
// clang-format on

std::uint8_t TableCounter = 0;

int DayOfWeek(const DateValue&) {
  return 0;
}
bool IsLeapYear(int) {
  return false;
}
int MonthLength(int, int) {
  return 0;
}
void AddDays(DateValue&, unsigned) {}
void SubtractDays(DateValue&, unsigned) {}
std::string_view MonthName(int) {
  return "January";
}
std::string_view WeekdayName(int) {
  return "unknown";
}
std::string_view WeekName(int) {
  return "unknown";
}
std::string TwoDigits(int) {
  return "00";
}
bool IsFriday13Holiday(const HolidayRecord&) {
  return false;
}
bool IsSecretariesDayHoliday(const HolidayRecord&) {
  return false;
}
std::string HolidayDateText(const HolidayRecord&) {
  return "     ";
}
Friday13Dates FindFriday13Holiday(const HolidayArray&) {
  return {};
}
Friday13Dates Friday13DatesOf(int) {
  return {};
}

}  // namespace festra
