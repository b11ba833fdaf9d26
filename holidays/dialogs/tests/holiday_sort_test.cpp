#include <gtest/gtest.h>

#include "core/keys.h"
#include "holidays/dialogs/holiday_sort_menu.h"
#include "tests/support/holiday_fixtures.h"
#include "tests/support/scripted_terminal.h"
#include "tui/colour_scheme.h"
#include "tui/screen.h"
#include "util/memory.h"

namespace festra {
namespace {

using testing::ExpectMessage;
using testing::FindText;
using testing::Holiday;
using testing::ResetUserInterface;
using testing::ScriptedTerminal;

struct Line {
  std::string date;
  std::string name;
  int on;
  int record;
};

HolidayList MakeList(const std::vector<Line>& lines) {
  HolidayList list(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    list[i].SetText(
        HolidayLineText(l.date, Holiday(l.name, HolidayConstant, 1, 1, 0, 0, "X", l.on)));
    SetLineRecordNumber(list[i], l.record);
  }
  return list;
}

// "date record" of each line, in list order.
std::vector<std::string> Order(const HolidayList& list) {
  std::vector<std::string> out;
  for (const auto& line : list)
    out.push_back(line.Text().substr(0, 5) + " " + std::to_string(LineRecordNumber(line)));
  return out;
}

// Every byte of every slot, to compare lists exactly.
std::vector<std::array<std::uint8_t, 86>> Slots(const HolidayList& list) {
  std::vector<std::array<std::uint8_t, 86>> out;
  for (const auto& line : list) out.push_back(line.Bytes);
  return out;
}

class HolidaySort : public ::testing::Test {
 protected:
  void SetUp() override { ResetUserInterface(); }
};

TEST_F(HolidaySort, ByNameIsCaseSensitiveStableAndOffBeforeOn) {
  HolidayList list = MakeList({
      {"01/01", "apple", 1, 1},
      {"02/02", "Zebra", 1, 2},
      {"03/03", "Zebra", 0, 3},
      {"04/04", "Mango", 1, 4},
      {"05/05", "Mango", 1, 5},
  });
  ScriptedTerminal term;
  SortHolidayList(list, SortByName);
  EXPECT_EQ(Order(list),
            (std::vector<std::string>{"04/04 4", "05/05 5", "03/03 3", "02/02 2", "01/01 1"}));
}

TEST_F(HolidaySort, ByDatePutsBlanksThenZerosFirstAndKeepsEqualLinesInOrder) {
  HolidayList list = MakeList({
      {"12/25", "Christmas", 1, 1},
      {"01/01", "New Year", 1, 2},
      {"     ", "Default", 1, 3},
      {"00/00", "Passover", 1, 4},
      {"01/01", "New Year", 1, 5},
      {"01/01", "Cleanup", 1, 6},
  });
  ScriptedTerminal term;
  SortHolidayList(list, SortByDate);
  EXPECT_EQ(Order(list), (std::vector<std::string>{"      3", "00/00 4", "01/01 6", "01/01 2",
                                                   "01/01 5", "12/25 1"}));
}

TEST_F(HolidaySort, NoSortRestoresFileOrderExactly) {
  // A Friday-the-13th holiday's three lines: second, third, then first date.
  const HolidayList fileOrder = MakeList({
      {"07/04", "Independence Day", 1, 1},
      {"03/13", "Friday the 13th", 0, 2},
      {"11/13", "Friday the 13th", 0, 2},
      {"02/13", "Friday the 13th", 0, 2},
      {"01/01", "Apple Day", 1, 3},
  });
  ScriptedTerminal term;
  HolidayList list = fileOrder;
  SortHolidayList(list, SortNone);
  EXPECT_EQ(Slots(list), Slots(fileOrder));
  SortHolidayList(list, SortByName);
  EXPECT_NE(Slots(list), Slots(fileOrder));
  SortHolidayList(list, 7);  // any other method is file order too
  EXPECT_EQ(Slots(list), Slots(fileOrder));

  // After a date sort the record order comes back; the three lines of one
  // record are equal keys and stay in the date order they then had.
  SortHolidayList(list, SortByDate);
  SortHolidayList(list, SortNone);
  EXPECT_EQ(Order(list),
            (std::vector<std::string>{"07/04 1", "02/13 2", "03/13 2", "11/13 2", "01/01 3"}));
}

TEST_F(HolidaySort, BlinkingNoticeWhileSorting) {
  struct Case {
    std::uint8_t method;
    const char* text;
    int col;
  } cases[] = {{SortByName, "Sorting Please Wait!", 30},
               {SortByDate, "Sorting Please Wait!", 30},
               {SortNone, "Unsorting Please Wait!", 29}};
  for (const auto& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    const ScreenBuffer before = Screen;
    HolidayList list = MakeList({{"01/01", "Only", 1, 1}});
    const HolidayList one = list;
    SortHolidayList(list, c.method);
    const ScreenBuffer& shown = term.LastPresented();
    EXPECT_EQ(FindText(shown, c.text), std::make_pair(c.col, 7)) << c.text;
    EXPECT_EQ(shown.Attr(c.col, 7), ColourScheme.DialogText | 0x80);
    EXPECT_EQ(shown.Char(27, 6), 0xC9);
    EXPECT_EQ(shown.Char(52, 8), 0xBC);
    EXPECT_EQ(shown.Attr(27, 6), ColourScheme.TitleFrame);
    EXPECT_EQ(Screen, before);  // put back once sorted
    EXPECT_EQ(Slots(list), Slots(one));
  }
}

TEST_F(HolidaySort, SortMenuChoosesTheMethod) {
  const HolidayList fileOrder = MakeList({{"02/02", "b", 1, 1}, {"01/01", "a", 1, 2}});
  HolidayList list = fileOrder;
  std::uint8_t method = SortNone;
  {
    ScriptedTerminal term;
    term.Check([](const ScreenBuffer& s) {
          EXPECT_NE(FindText(s, "Select Method To Sort").first, 0);
          EXPECT_NE(FindText(s, "No Sort").first, 0);
          EXPECT_NE(FindText(s, "Sort By Name").first, 0);
          EXPECT_NE(FindText(s, "Sort By Date").first, 0);
          // The items are centred: the shorter one starts further right.
          EXPECT_GT(FindText(s, "No Sort").first, FindText(s, "Sort By Name").first);
        })
        .Keys({KeyDown, KeyDown, KeyEnter});
    SortHolidaysMenu(list, method);
    EXPECT_TRUE(term.ScriptDone());
  }
  EXPECT_EQ(method, SortByDate);
  EXPECT_EQ(LineRecordNumber(list[0]), 2);

  {  // Esc keeps the order and the method
    ScriptedTerminal term;
    term.Keys({KeyUp, KeyUp, KeyEsc});
    SortHolidaysMenu(list, method);
  }
  EXPECT_EQ(method, SortByDate);
  EXPECT_EQ(LineRecordNumber(list[0]), 2);

  {  // the bar starts on "No Sort"
    ScriptedTerminal term;
    term.Key(KeyEnter);
    SortHolidaysMenu(list, method);
  }
  EXPECT_EQ(method, SortNone);
  EXPECT_EQ(Slots(list), Slots(fileOrder));

  ScriptedTerminal term;
  ExpectMessage(term, "Unable to get enough memory for sort menu!");
  FailAllocationAfter(0);
  SortHolidaysMenu(list, method);
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(method, SortNone);
}

}  // namespace
}  // namespace festra
