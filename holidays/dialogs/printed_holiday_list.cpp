#include "holidays/dialogs/printed_holiday_list.h"

#include "print/dialogs/print_job.h"
#include "util/date.h"
#include "util/num2str.h"
#include "util/strings.h"
#include "util/title_fragments.h"

namespace festra {

namespace {

constexpr int BoxInside = 75;
constexpr char TopLeft = '\xDA';
constexpr char TopRight = '\xBF';
constexpr char BottomLeft = '\xC0';
constexpr char BottomRight = '\xD9';
constexpr char Horizontal = '\xC4';
constexpr char Vertical = '\xB3';

std::string BoxRow(std::string_view inside) {
  return Vertical + CenterText(inside, BoxInside) + Vertical;
}

// The title line's fragments, with two blanks where the title line has 26.
std::string ReportTitle() {
  return TitleFragment(1) + " v" + TitleFragment(2) + "  " + TitleFragment(3) + " " +
         TitleFragment(4) + " " + TitleFragment(5);
}

}  // namespace

std::string YearSuffix(std::uint16_t year) {
  std::string text = Num2Str<DataUInt16>(year);
  if (text.size() == 4) text.erase(0, 2);
  return "/" + text;
}

std::string PrintedHolidayLine(const MenuItemText& listLine, const HolidayRecord& record,
                               std::string_view yearSuffix) {
  const std::string text = listLine.Text();
  return text.substr(0, 5) + std::string(yearSuffix) + "  " + PadRight(record.Name, 32) +
         PadRight(record.ScreenFileName, 15) + PadRight(OnOffText(record), 12) +
         std::string(AuthorLockText(record));
}

void PrintHolidayList(const HolidayArray& array, const HolidayList& list) {
  if (!BeginPrintJob()) return;
  const std::string rule(BoxInside, Horizontal);
  PrintJobLine("[BON]");
  PrintJobLine(TopLeft + rule + TopRight);
  PrintJobLine(BoxRow(""));
  PrintJobLine(BoxRow("H O L I D A Y   L I S T"));
  PrintJobLine(BoxRow(ReportTitle()));
  PrintJobLine(BoxRow(""));
  PrintJobLine(BottomLeft + rule + BottomRight);
  PrintJobLine("[BOFF]");
  PrintJobLine("Date      Name                            Code          On/Off  Author Locked");
  PrintJobLine(std::string(77, Horizontal));

  const std::string suffix = YearSuffix(Today.Year);
  for (const MenuItemText& line : list)
    PrintJobLine(PrintedHolidayLine(line, array.Record(LineRecordNumber(line)), suffix));

  // The total counts lines: a Friday the 13th holiday has one for each date.
  const auto count = static_cast<std::int32_t>(list.size());
  PrintJobLine("");
  PrintJobLine("[BON]A Total Of " + Num2Str<DataInt32>(count) + " Holidays![BOFF]");
  EndPrintJob();
}

}  // namespace festra
