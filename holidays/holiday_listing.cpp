#include "holidays/holiday_listing.h"

#include "holidays/holiday_dates.h"

namespace festra {

namespace {

// A field quoted when it holds a separator, a quote or a line end.
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

int TwoDigitValue(std::string_view text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
    return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// Years of four digits as such (0000 for the year before 1, which a shift
// back from early January 1 reaches), and later ones with a sign, as ISO 8601
// writes a year beyond 9999.
std::string IsoYear(int year) {
  std::string yyyy = std::to_string(year);
  if (yyyy.size() < 4) yyyy.insert(0, 4 - yyyy.size(), '0');
  return year > 9999 ? "+" + yyyy : yyyy;
}

// "MM/DD" as YYYY-MM-DD when it is a day of the calendar in `year`; empty
// otherwise.
std::string IsoDate(std::string_view dateText, int year) {
  if (dateText.size() < 5 || dateText[2] != '/') return {};
  const int month = TwoDigitValue(dateText.substr(0, 2));
  const int day = TwoDigitValue(dateText.substr(3, 2));
  if (month < 1 || month > 12 || day < 1 || day > MonthLength(year, month)) return {};
  return IsoYear(year) + "-" + std::string(dateText.substr(0, 2)) + "-" +
         std::string(dateText.substr(3, 2));
}

// The year of a line's date: the one the shift of a Constant or Variable rule
// reached (12/31 + 7 is in the next year), `year` for every other line.
int LineYear(const HolidayRecord& record, int year) {
  const auto date = ShiftedRuleDate(record, year);
  return date ? date->Year : year;
}

}  // namespace

std::string HolidayListText(const HolidayList& list, const TextConverter& toLocale) {
  std::string out;
  for (const MenuItemText& line : list) out += toLocale(line.Text()) + "\n";
  return out;
}

std::string HolidayListCsv(const HolidayArray& array, const HolidayList& list, int year,
                           const TextConverter& toLocale) {
  std::string out = "date,name,screen_file,type,switch,lock,record\r\n";
  for (const MenuItemText& line : list) {
    const std::int32_t number = LineRecordNumber(line);
    const HolidayRecord record = array.Record(number);
    out += IsoDate(line.Text().substr(0, 5), LineYear(record, year)) + ",";
    out += CsvField(toLocale(record.Name)) + ",";
    out += CsvField(toLocale(record.ScreenFileName)) + ",";
    out += std::string(HolidayTypeName(record.Type)) + ",";
    out += std::string(OnOffText(record)) + ",";
    out += std::string(AuthorLockText(record)) + ",";
    out += std::to_string(number) + "\r\n";
  }
  return out;
}

}  // namespace festra
