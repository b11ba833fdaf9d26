#include "holidays/holiday_dates.h"

#include "holidays/holiday_file.h"
#include "holidays/moveable_feasts.h"
#include "util/date.h"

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

FeastRule TableHolidayRule = FeastRule::Computed;
std::uint8_t TableCounter = 0;

namespace {

int Mod7(int value) {
  return ((value % 7) + 7) % 7;
}

// Today's year: the year of every rule.
int CurrentYear() {
  return Today.Year;
}

const char Blanks[] = "     ";

// The text of a computed date; a day that two digits cannot show has no text.
std::string DateText(const DateValue& date) {
  if (date.Month > 99 || date.Day > 99) return Blanks;
  return TwoDigits(date.Month) + "/" + TwoDigits(date.Day);
}

void ApplyShift(DateValue& date, std::int8_t shift) {
  if (shift > 0) AddDays(date, static_cast<unsigned>(shift));
  if (shift < 0) SubtractDays(date, static_cast<unsigned>(-static_cast<int>(shift)));
}

// The n-th (1..4) or last (5) weekday W of the month; W itself for any other n.
int VariableDay(int year, int month, int weekday, int week) {
  if (week >= 1 && week <= 4) {
    const int first =
        DayOfWeek({static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month), 1});
    return (week - 1) * 7 + 1 + Mod7(weekday - first);
  }
  if (week == 5) {
    const int last = MonthLength(year, month);
    const int lastDay =
        DayOfWeek({static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                   static_cast<std::uint16_t>(last)});
    return last - Mod7(lastDay - weekday);
  }
  return weekday;
}

std::string SecretariesDayText(int year) {
  const int w = DayOfWeek({static_cast<std::uint16_t>(year), 4, 30});
  return "04/" + TwoDigits(w == 6 ? 27 : 26 - w);
}

// The year table's own pairs, 00/00 and all, for its years; the feast of the
// slot for the other years the rule allows; otherwise no date, and no pair is
// used up.
std::string TableHolidayText(int year) {
  const bool inTable = year >= YearTableFirst && year <= YearTableLast;
  const bool computed = TableHolidayRule == FeastRule::Computed &&
                        year >= MoveableFeastsFirstYear && year <= MoveableFeastsLastYear;
  if (!inTable && !computed) return Blanks;
  // A table holiday past the row's last pair has no date.
  if (TableCounter + 1 >= 2 * YearTablePairs) return Blanks;
  const int slot = TableCounter / 2 + 1;
  const std::size_t at = TableCounter;
  TableCounter = static_cast<std::uint8_t>(TableCounter + 2);
  if (inTable) {
    const auto& row = YearTable[static_cast<std::size_t>(year - YearTableFirst)];
    return TwoDigits(row[at]) + "/" + TwoDigits(row[at + 1]);
  }
  const auto date = MoveableFeastDate(year, static_cast<MoveableFeast>(slot));
  return date ? DateText(*date) : Blanks;
}

}  // namespace

int DayOfWeek(const DateValue& date) {
  int y = date.Year;
  int m = date.Month;
  if (m == 1 || m == 2) {
    m += 12;
    y -= 1;
  }
  const int c = y / 100;
  const int k = y % 100;
  return Mod7(date.Day + ((m + 1) * 26) / 10 + k + k / 4 + c / 4 + 5 * c - 1);
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && year % 4000 != 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthLength(int year, int month) {
  if (month < 1 || month > 12) return 0;
  const int days = MonthTable[static_cast<std::size_t>(month - 1)].Days;
  return month == 2 && IsLeapYear(year) ? days + 1 : days;
}

void AddDays(DateValue& date, unsigned n) {
  if (date.Month < 1 || date.Month > 12) return;
  unsigned long day = date.Day + static_cast<unsigned long>(n);
  for (;;) {
    const auto length = static_cast<unsigned long>(MonthLength(date.Year, date.Month));
    if (day <= length) break;
    day -= length;
    if (++date.Month > 12) {
      date.Month = 1;
      ++date.Year;
    }
  }
  date.Day = static_cast<std::uint16_t>(day);
}

void SubtractDays(DateValue& date, unsigned n) {
  if (date.Month < 1 || date.Month > 12) return;
  long day = date.Day;
  for (unsigned i = 0; i < n; ++i) {
    if (--day < 1) {
      if (--date.Month < 1) {
        date.Month = 12;
        --date.Year;
      }
      day = MonthLength(date.Year, date.Month);
    }
  }
  date.Day = static_cast<std::uint16_t>(day);
}

std::string_view MonthName(int month) {
  if (month < 1 || month > 12) return MonthTable[0].Name;
  return MonthTable[static_cast<std::size_t>(month - 1)].Name;
}

std::string_view WeekdayName(int weekday) {
  if (weekday < 0 || weekday > 6) return "unknown";
  return WeekdayNames[static_cast<std::size_t>(weekday)];
}

std::string_view WeekName(int week) {
  if (week < 1 || week > 5) return "unknown";
  return WeekNames[static_cast<std::size_t>(week - 1)];
}

std::string TwoDigits(int value) {
  if (value < 0 || value > 99) return "00";
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

bool IsFriday13Holiday(const HolidayRecord& record) {
  return record.Type == HolidayInternal && ScreenFileHasCode(record, "HD3074");
}

bool IsSecretariesDayHoliday(const HolidayRecord& record) {
  return record.Type == HolidayInternal && ScreenFileHasCode(record, "HD3225");
}

std::optional<DateValue> ShiftedRuleDate(const HolidayRecord& record, int year) {
  if (record.Type != HolidayConstant && record.Type != HolidayVariable) return std::nullopt;
  // A month outside the calendar gives no date (and no table to look in).
  if (record.Month < 1 || record.Month > 12) return std::nullopt;
  DateValue date{static_cast<std::uint16_t>(year), record.Month, record.Day};
  if (record.Type == HolidayVariable)
    date.Day = static_cast<std::uint16_t>(VariableDay(year, record.Month, record.Day, record.Week));
  ApplyShift(date, record.Shift);
  return date;
}

std::string HolidayDateText(const HolidayRecord& record) {
  const int year = CurrentYear();
  switch (record.Type) {
    case HolidayConstant:
    case HolidayVariable: {
      const auto date = ShiftedRuleDate(record, year);
      return date ? DateText(*date) : Blanks;
    }
    case HolidayInternal:
      if (ScreenFileHasCode(record, "HD3074")) return Friday13DatesOf(year).Dates[0];
      if (ScreenFileHasCode(record, "HD3225")) return SecretariesDayText(year);
      return TableHolidayText(year);
    default:
      return Blanks;
  }
}

Friday13Dates Friday13DatesOf(int year) {
  Friday13Dates found;
  for (int m = 1; m <= 12; ++m) {
    if (DayOfWeek({static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(m), 13}) != 5)
      continue;
    if (found.Count < 3)
      found.Dates[static_cast<std::size_t>(found.Count++)] = TwoDigits(m) + "/13";
  }
  return found;
}

Friday13Dates FindFriday13Holiday(const HolidayArray& array) {
  for (int n = array.Count(); n >= 1; --n) {
    if (ScreenFileHasCode(array.Record(n), "HD3074")) return Friday13DatesOf(CurrentYear());
  }
  return {};
}

}  // namespace festra
