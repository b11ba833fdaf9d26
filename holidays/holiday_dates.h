// The calendar and the date rules that turn a holiday's rule into its date in
// the current year (the year of Today).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "holidays/holiday_record.h"

namespace festra {

struct HolidayArray;

struct DateValue {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
  bool operator==(const DateValue&) const = default;
};

struct MonthEntry {
  std::string_view Name;
  std::uint8_t Days;  // February 28; leap years add one where the rules say
};

extern const std::array<MonthEntry, 12> MonthTable;
extern const std::array<std::string_view, 7> WeekdayNames;  // 0 = "Sunday"
extern const std::array<std::string_view, 5> WeekNames;     // 1 = "1st" .. 5 = "Last"

// Dates of the table holidays, 1993 to 2000: 14 (month, day) pairs per year.
constexpr int YearTableFirst = 1993;
constexpr int YearTableLast = 2000;
constexpr int YearTablePairs = 14;
extern const std::array<std::array<std::uint8_t, 2 * YearTablePairs>, 8> YearTable;

// Where table holidays take their dates from outside 1993 to 2000.
enum class FeastRule : std::uint8_t {
  Computed,   // the moveable feasts computed for 1583 to 3999, blanks beyond
  TableOnly,  // the year table alone: blanks outside 1993 to 2000
};
// Computed unless the setting asks for the table alone.
extern FeastRule TableHolidayRule;

// Byte offset into the current year's row of YearTable: the next table holiday
// gets the pair there. Set to 0 at the start of every build of the list.
extern std::uint8_t TableCounter;

// 0 = Sunday .. 6 = Saturday (Zeller's congruence, Gregorian).
int DayOfWeek(const DateValue& date);
bool IsLeapYear(int year);
// The month's length in that year (29 for a leap February); 0 outside 1..12.
int MonthLength(int year, int month);
// Move the date in place by n days across month and year ends.
void AddDays(DateValue& date, unsigned n);
void SubtractDays(DateValue& date, unsigned n);

// Safe name look-ups: "January" for a month outside 1..12 (as the editor
// shows it), "unknown" for a weekday above 6 or a week outside 1..5.
std::string_view MonthName(int month);
std::string_view WeekdayName(int weekday);
std::string_view WeekName(int week);

// "MM" for 0..99.
std::string TwoDigits(int value);

// Internal holidays whose rule is Friday the 13th / Secretaries' Day.
bool IsFriday13Holiday(const HolidayRecord& record);
bool IsSecretariesDayHoliday(const HolidayRecord& record);

// The date that a Constant or Variable record's rule gives in `year`, its
// shift applied: a shift can carry it into the year before or after. None for
// the other types and for a month outside the calendar.
std::optional<DateValue> ShiftedRuleDate(const HolidayRecord& record, int year);

// The five-character date text "MM/DD" of the record in Today's year, or five
// blanks when it has no date. Table holidays take the pair at TableCounter and
// move it on (from the year table for 1993 to 2000, else the moveable feast of
// that slot, as TableHolidayRule allows); a Friday-the-13th holiday gives the
// year's first such date.
std::string HolidayDateText(const HolidayRecord& record);

// The Friday-the-13th dates ("MM/13") of Today's year, when the array holds a
// record whose screen file name begins with HD3074; Count 0 otherwise.
struct Friday13Dates {
  int Count = 0;
  std::array<std::string, 3> Dates;
};
Friday13Dates FindFriday13Holiday(const HolidayArray& array);
// The Friday-the-13th dates of any year (1 to 3 of them).
Friday13Dates Friday13DatesOf(int year);

}  // namespace festra
