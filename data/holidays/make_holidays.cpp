// Writes the sample FESTRA.DAT from its readable table (holidays.txt) with the
// program's own record encoder. Usage: make_holidays <table> <FESTRA.DAT>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "holidays/holiday_dates.h"
#include "holidays/holiday_record.h"
#include "util/strings.h"

namespace {

using namespace festra;

struct TableError {
  std::string what;
};

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '|')) fields.push_back(Trim(field));
  return fields;
}

int Number(const std::string& text, int low, int high, const char* what) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high)
    throw TableError{std::string(what) + " '" + text + "' is not a number from " +
                     std::to_string(low) + " to " + std::to_string(high)};
  return static_cast<int>(value);
}

template <class Names>
int IndexOf(const Names& names, const std::string& text, const char* what) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) return static_cast<int>(i);
  throw TableError{std::string(what) + " '" + text + "' is not known"};
}

std::uint8_t Choice(const std::string& text, const char* no, const char* yes, const char* what) {
  if (text == no) return 0;
  if (text == yes) return 1;
  throw TableError{std::string(what) + " must be " + no + " or " + yes + ", not '" + text + "'"};
}

HolidayRecord ParseHoliday(const std::string& line) {
  const auto f = SplitFields(line);
  if (f.size() != 9)
    throw TableError{"a holiday has 9 fields, this line " + std::to_string(f.size())};
  HolidayRecord r;
  if (f[0].empty() || f[0].size() > HolidayNameMax)
    throw TableError{"name '" + f[0] + "' is empty or too long"};
  if (f[1].size() > HolidayScreenFileMax)
    throw TableError{"screen file '" + f[1] + "' is too long"};
  r.Name = f[0];
  r.ScreenFileName = f[1];
  if (f[2] == "Constant") {
    r.Type = HolidayConstant;
    r.Month = static_cast<std::uint16_t>(Number(f[3], 1, 12, "month"));
    r.Day = static_cast<std::uint16_t>(Number(f[4], 1, MonthLength(2000, r.Month), "day"));
    if (f[5] != "-") throw TableError{"a Constant holiday has no week"};
  } else if (f[2] == "Variable") {
    r.Type = HolidayVariable;
    r.Month = static_cast<std::uint16_t>(Number(f[3], 1, 12, "month"));
    r.Day = static_cast<std::uint16_t>(IndexOf(WeekdayNames, f[4], "weekday"));
    r.Week = static_cast<std::uint16_t>(IndexOf(WeekNames, f[5], "week") + 1);
  } else if (f[2] == "Internal") {
    r.Type = HolidayInternal;
    if (f[3] != "0" || f[4] != "0" || f[5] != "-")
      throw TableError{"an Internal holiday has month 0, day 0 and no week"};
  } else {
    throw TableError{"type '" + f[2] + "' is not Constant, Variable or Internal"};
  }
  r.Shift = static_cast<std::int8_t>(Number(f[6], -128, 127, "shift"));
  if (r.Type == HolidayInternal && r.Shift != 0)
    throw TableError{"an Internal holiday has no shift"};
  r.OnOffSwitch = Choice(f[7], "Off", "On", "switch");
  r.AuthorLock = Choice(f[8], "No", "Yes", "lock");
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_holidays <table> <FESTRA.DAT>\n";
    return 2;
  }
  std::ifstream table(argv[1]);
  if (!table) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::string bytes;
  std::string line;
  for (int number = 1; std::getline(table, line); ++number) {
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    try {
      const HolidayRecordBytes record = EncodeHoliday(ParseHoliday(line));
      bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    } catch (const TableError& e) {
      std::cerr << argv[1] << ":" << number << ": " << e.what << "\n";
      return 1;
    }
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
