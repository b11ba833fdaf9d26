// The holiday editor, its field dialogs and the add dialog, driven through the
// scripted terminal on small FESTRA.DAT files.
#include "holidays/dialogs/holiday_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/keys.h"
#include "holidays/dialogs/holiday_add.h"
#include "holidays/dialogs/holiday_field_dialogs.h"
#include "holidays/dialogs/holiday_load.h"
#include "holidays/dialogs/tests/holiday_dialog_script.h"
#include "tests/support/holiday_fixtures.h"
#include "tests/support/scripted_terminal.h"
#include "tui/colour_scheme.h"
#include "tui/pick_menu.h"
#include "tui/screen.h"
#include "util/date.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {
namespace {

using testing::Answer;
using testing::Bar;
using testing::DatBytes;
using testing::ExpectMessage;
using testing::ExpectOnScreen;
using testing::FindText;
using testing::Holiday;
using testing::ResetUserInterface;
using testing::RowText;
using testing::ScreenText;
using testing::ScriptedTerminal;

std::vector<HolidayRecord> ThreeHolidays() {
  std::vector<HolidayRecord> records = {
      Holiday("New Year", HolidayConstant, 1, 1, 0, 0, "NEWYEAR.BBS"),
      Holiday("Christmas", HolidayConstant, 12, 25, 0, 0, "XMAS.BBS"),
      Holiday("Mother's Day", HolidayVariable, 5, 0, 2, 0, "MOTHERS.BBS"),
  };
  records[1].Reserved = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0xFF};
  return records;
}

class HolidayEditor : public testing::HolidayFileTest {
 protected:
  void SetUp() override {
    HolidayFileTest::SetUp();
    ResetUserInterface();
    Today = DateRecord{2024, 3, 15, 5};
  }

  // FESTRA.DAT of `records`, loaded with its list (in file order).
  void Load(const std::vector<HolidayRecord>& records) {
    WriteDat(DatBytes(records));
    ASSERT_TRUE(BuildHolidayList(array_, list_));
  }

  HolidayArray array_;
  HolidayList list_;
};

// Item i of the edit menu is on row 8 + i (the box's top frame on row 6).
int ItemRow(int item) {
  return 8 + item;
}

TEST_F(HolidayEditor, MenuTextsFollowTheHolidayType) {
  const auto texts = EditMenuTexts(
      Holiday("Mother's Day", HolidayVariable, 5, 0, 2, -1, "MOTHERS.BBS", 1, 0), "05/12 ...");
  const std::vector<std::string> expected = {
      "Holiday Name:  Mother's Day", "Screen Title:  MOTHERS.BBS",  "Author Lock:   No",
      "On/Off Switch: On",           "Screen Type:   Variable",     "Month:         May",
      "Day:           Sunday",       "Week:          2nd",          "Shift:         -1",
      std::string(27, '\xC4'),  // as long as the longest item, the name's
      "          CANCEL           ", "            OK             ",
  };
  EXPECT_EQ(texts, expected);

  struct Case {
    HolidayRecord record;
    std::string line;
    std::string month, day, week;
  } cases[] = {
      {Holiday("C", HolidayConstant, 7, 4), "07/04", "July", "4", "n/a"},
      {Holiday("C", HolidayConstant, 13, 0), "     ", "January", "", "n/a"},
      {Holiday("V", HolidayVariable, 0, 9, 7), "", "January", "unknown", "unknown"},
      {Holiday("I", HolidayInternal, 0, 0, 0, 0, "EASTER.BBS"), "04/07 Easter", "April", "7",
       "n/a"},
      {Holiday("I", HolidayInternal, 0, 0, 0, 0, "HD3074.BBS"), "12/13 Friday", "December", "13",
       "n/a"},
      {Holiday("I", HolidayInternal, 5, 5, 0, 0, "PASSOVER.BBS"), "00/00 x", "January", "0", "n/a"},
      {Holiday("D", HolidayDefault, 3, 3), "      D", "March", "n/a", "n/a"},
  };
  for (const auto& c : cases) {
    const auto t = EditMenuTexts(c.record, c.line);
    EXPECT_EQ(t[5], "Month:         " + c.month) << c.line;
    EXPECT_EQ(t[6], "Day:           " + c.day) << c.line;
    EXPECT_EQ(t[7], "Week:          " + c.week) << c.line;
  }
  EXPECT_EQ(EditMenuTexts(Holiday("Z", HolidayConstant, 1, 1), "")[8], "Shift:         0");
}

TEST_F(HolidayEditor, EditedNameIsSavedOnOkAndEveryOtherByteKept) {
  const auto records = ThreeHolidays();
  Load(records);
  ScriptedTerminal term;
  Bar bar(term);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(FindText(s, "Select Item To Edit").second, 7);
    EXPECT_EQ(FindText(s, "Holiday Name:  Christmas").second, ItemRow(1));
    EXPECT_EQ(FindText(s, "Shift:         0").second, ItemRow(9));
    EXPECT_EQ(FindText(s, "OK").second, ItemRow(12)) << "twelve rows shown";
  });
  bar.Pick(1);
  ExpectOnScreen(term, "Enter Holiday Name", 7);
  term.Type("Xmas Day").Key(KeyEnter);
  ExpectOnScreen(term, "Holiday Name:  Xmas Day", ItemRow(1));
  bar.Pick(12);
  Answer(term, "Saving New Holiday. Are you sure?", true, true);
  EditHoliday(array_, list_, 2, 2);
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(MenuMaxRows, 12);

  auto expected = records;
  expected[1].Name = "Xmas Day";
  EXPECT_EQ(ReadDat(), DatBytes(expected));
}

TEST_F(HolidayEditor, ChangeThenEscInAnotherFieldThenOkSavesTheFirstChange) {
  const auto records = ThreeHolidays();
  Load(records);
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(4);  // the switch: On becomes Off
  ExpectOnScreen(term, "On/Off Switch: Off", ItemRow(4));
  bar.Pick(9);
  term.Type("5").Key(KeyEsc);
  ExpectOnScreen(term, "Shift:         0");
  bar.Pick(12);
  Answer(term, "Saving New Holiday. Are you sure?", true, true);
  EditHoliday(array_, list_, 1, 1);
  EXPECT_TRUE(term.ScriptDone());

  auto expected = records;
  expected[0].OnOffSwitch = 0;
  EXPECT_EQ(ReadDat(), DatBytes(expected));
}

TEST_F(HolidayEditor, WaysOutWithoutSavingLeaveTheFileAndTheArray) {
  const auto records = ThreeHolidays();
  struct Case {
    const char* what;
    std::function<void(ScriptedTerminal&, Bar&)> script;
  } cases[] = {
      {"OK without a change", [](ScriptedTerminal&, Bar& bar) { bar.Pick(12); }},
      {"CANCEL without a change", [](ScriptedTerminal&, Bar& bar) { bar.Pick(11); }},
      {"Esc without a change", [](ScriptedTerminal& t, Bar&) { t.Key(KeyEsc); }},
      {"OK, then No",
       [](ScriptedTerminal& t, Bar& bar) {
         bar.Pick(3).Pick(12);
         Answer(t, "Saving New Holiday. Are you sure?", true, false);
       }},
      {"CANCEL: No stays with the bar on the first item, Yes leaves",
       [](ScriptedTerminal& t, Bar& bar) {
         bar.Pick(3).Pick(11);
         Answer(t, "Exit Without Saving. Are you sure?", false, false);
         ExpectOnScreen(t, "Author Lock:   Yes");  // the change is still there
         bar.Reset();
         bar.Pick(11);
         Answer(t, "Exit Without Saving. Are you sure?", false, true);
       }},
      {"Esc: No stays, Yes leaves",
       [](ScriptedTerminal& t, Bar& bar) {
         bar.Pick(3);
         t.Key(KeyEsc);
         Answer(t, "Exiting Without Saving. Are you sure?", false, false);
         t.Key(KeyEsc);
         Answer(t, "Exiting Without Saving. Are you sure?", false, true);
       }},
      {"the separator does nothing",
       [](ScriptedTerminal& t, Bar& bar) {
         bar.Pick(10);
         ExpectOnScreen(t, "Select Item To Edit");
         bar.Pick(12);
       }},
  };
  for (const auto& c : cases) {
    Load(records);
    const auto before = array_.Bytes;
    ScriptedTerminal term;
    Bar bar(term);
    c.script(term, bar);
    EditHoliday(array_, list_, 2, 2);
    EXPECT_TRUE(term.ScriptDone()) << c.what;
    EXPECT_EQ(ReadDat(), DatBytes(records)) << c.what;
    EXPECT_EQ(array_.Bytes, before) << c.what;
  }
}

TEST_F(HolidayEditor, AuthorLockAllowsOnlyTheLockAndTheSwitch) {
  auto records = ThreeHolidays();
  records[1].AuthorLock = 1;
  Load(records);
  ScriptedTerminal term;
  Bar bar(term);
  for (int item : {1, 2, 5, 6, 7, 8, 9}) {
    bar.Pick(item);
    ExpectMessage(term, "Unable to edit holiday. Author lock!");
  }
  bar.Pick(4);
  ExpectOnScreen(term, "On/Off Switch: Off");
  bar.Pick(3);  // the lock off: the other fields open at once
  ExpectOnScreen(term, "Author Lock:   No");
  bar.Pick(1);
  ExpectOnScreen(term, "Enter Holiday Name");
  term.Key(KeyEsc);
  bar.Pick(12);
  Answer(term, "Saving New Holiday. Are you sure?", true, true);
  EditHoliday(array_, list_, 2, 2);
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(term.MessageBeeps(), 7);

  auto expected = records;
  expected[1].AuthorLock = 0;
  expected[1].OnOffSwitch = 0;
  EXPECT_EQ(ReadDat(), DatBytes(expected));
}

TEST_F(HolidayEditor, InternalHolidayRefusesEveryFieldAndShowsItsListDate) {
  // Locked as well: the Internal refusal comes first, for the lock too.
  const HolidayRecord easter = Holiday("Easter", HolidayInternal, 0, 0, 0, 0, "EASTER.BBS", 1, 1);
  Today.Year = 1996;  // the table gives the first table holiday 02/20
  Load({easter});
  ASSERT_EQ(list_[0].Text().substr(0, 5), "02/20");
  ScriptedTerminal term;
  Bar bar(term);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(FindText(s, "Screen Type:   Internal").second, ItemRow(5));
    EXPECT_EQ(FindText(s, "Month:         February").second, ItemRow(6));
    EXPECT_EQ(FindText(s, "Day:           20").second, ItemRow(7));
  });
  for (int item = 1; item <= 9; ++item) {
    bar.Pick(item);
    ExpectMessage(term, "Unable to edit an internal holiday!");
  }
  bar.Pick(12);  // nothing changed: OK leaves at once
  EditHoliday(array_, list_, 1, 1);
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(ReadDat(), DatBytes({easter}));
}

TEST_F(HolidayEditor, NoMemoryForTheEditMenu) {
  Load(ThreeHolidays());
  ScriptedTerminal term;
  ExpectMessage(term, "Unable to get enough memory for edit holiday menu!");
  FailAllocationAfter(0);
  EditHoliday(array_, list_, 1, 1);
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(ReadDat(), DatBytes(ThreeHolidays()));
}

class HolidayFieldDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUserInterface();
    Today = DateRecord{2024, 3, 15, 5};
  }
};

TEST_F(HolidayFieldDialogs, BoxesSitWhereTheyShould) {
  struct Case {
    int field;
    const char* prompt;
    int x1, x2;
  } cases[] = {
      {FieldHolidayName, "Enter Holiday Name", 22, 57},
      {FieldScreenTitle, "Enter Screen Title", 28, 51},
      {FieldDay, "Enter Day in the Month", 26, 53},
      {FieldShift, "Enter Days to Shift", 27, 51},
  };
  for (const auto& c : cases) {
    ResetUserInterface();
    HolidayRecord record = Holiday("Flag Day", HolidayConstant, 6, 14);
    ScriptedTerminal term;
    term.Check([c](const ScreenBuffer& s) {
      for (int row = 6; row <= 9; ++row) {
        EXPECT_EQ(s.Char(c.x1, row), 0xDB) << c.prompt << " row " << row;
        EXPECT_EQ(s.Char(c.x2, row), 0xDB) << c.prompt << " row " << row;
        EXPECT_EQ(s.Char(c.x1 - 1, row), 0) << c.prompt;
        EXPECT_EQ(s.Char(c.x2 + 1, row), 0) << c.prompt;
      }
      EXPECT_EQ(FindText(s, c.prompt), std::make_pair(c.x1 + 3, 7));
      EXPECT_EQ(s.Attr(c.x1 + 3, 8), ColourScheme.InputField) << c.prompt;
      EXPECT_EQ(s.Attr(c.x1 + 3, 7), ColourScheme.DialogText) << c.prompt;
    });
    term.Key(KeyEsc);
    EXPECT_FALSE(EditHolidayField(record, c.field)) << c.prompt;
    EXPECT_EQ(record, Holiday("Flag Day", HolidayConstant, 6, 14)) << "Esc changes nothing";
    EXPECT_EQ(Screen, ScreenBuffer{}) << "the screen comes back";
  }
}

TEST_F(HolidayFieldDialogs, TextBoxesStoreWhatWasTyped) {
  struct Case {
    int field;
    std::string typed;
    std::function<bool(const HolidayRecord&)> holds;
    const char* what;
  } cases[] = {
      {FieldHolidayName, "Flag Day of the United States!",
       [](const HolidayRecord& r) { return r.Name == "Flag Day of the United States!"; },
       "a name of 30 characters"},
      {FieldScreenTitle, "hd3074 .bbs",
       [](const HolidayRecord& r) { return r.ScreenFileName == "HD3074.BBS"; },
       "upper case, blanks removed"},
      {FieldScreenTitle, "c:\\x/y.ans",
       [](const HolidayRecord& r) { return r.ScreenFileName == "C:XY.ANS"; }, "no path separators"},
      {FieldShift, "-12", [](const HolidayRecord& r) { return r.Shift == -12; }, "a shift back"},
      {FieldShift, "200", [](const HolidayRecord& r) { return r.Shift == 127; },
       "a shift held to its byte"},
      {FieldDay, "31", [](const HolidayRecord& r) { return r.Day == 31; }, "a day"},
  };
  for (const auto& c : cases) {
    HolidayRecord record = Holiday("Flag Day", HolidayConstant, 1, 14);
    ScriptedTerminal term;
    term.Type(c.typed).Key(KeyEnter);
    EXPECT_TRUE(EditHolidayField(record, c.field)) << c.what;
    EXPECT_TRUE(c.holds(record)) << c.what << ": name '" << record.Name << "' screen '"
                                 << record.ScreenFileName << "' shift " << int{record.Shift}
                                 << " day " << record.Day;
    EXPECT_TRUE(term.ScriptDone()) << c.what;
  }
}

TEST_F(HolidayFieldDialogs, DayCheckUsesTheMonthAndTheCurrentYear) {
  struct Case {
    int year;
    int month;
    const char* wrong;  // refused with the message, then Esc
    const char* message;
    const char* right;  // taken at once
  } cases[] = {
      {2024, 2, "30", "Valid days in February are 1 thru 29!", "29"},
      {2023, 2, "29", "Valid days in February are 1 thru 28!", "28"},
      {2023, 4, "31", "Valid days in April are 1 thru 30!", "30"},
      {2023, 4, "0", "Valid days in April are 1 thru 30!", "1"},
      {2023, 4, "-1", "Valid days in April are 1 thru 30!", "1"},
      {2023, 13, "32", "Valid days in January are 1 thru 31!", "31"},
  };
  for (const auto& c : cases) {
    Today.Year = static_cast<std::uint16_t>(c.year);
    HolidayRecord record = Holiday("Day", HolidayConstant, c.month, 10);
    ScriptedTerminal term;
    term.Type(c.wrong).Key(KeyEnter);
    ExpectMessage(term, c.message);
    // The box opens again on the wrong value; Esc leaves it there.
    term.Check([c](const ScreenBuffer& s) {
      EXPECT_EQ(FindText(s, "Enter Day in the Month").second, 7) << c.message;
      EXPECT_EQ(RowText(s, 8, 29, 30), PadRight(c.wrong, 2)) << c.message;
    });
    term.Key(KeyEsc);
    EXPECT_FALSE(EditHolidayField(record, FieldDay)) << c.message;
    EXPECT_EQ(record.Day, static_cast<std::uint8_t>(std::stoi(c.wrong))) << c.message;
    EXPECT_TRUE(term.ScriptDone()) << c.message;

    ScriptedTerminal again;
    again.Type(c.right).Key(KeyEnter);
    EXPECT_TRUE(EditHolidayField(record, FieldDay)) << c.message;
    EXPECT_EQ(record.Day, std::stoi(c.right)) << c.message;
    EXPECT_TRUE(again.ScriptDone()) << c.message;
  }
}

TEST_F(HolidayFieldDialogs, DayBoxTakesTheWholeDayField) {
  // A day whose high byte another program set: the box shows the low byte,
  // and what is typed is the whole day.
  HolidayRecord record = Holiday("Day", HolidayConstant, 3, 0x0105);
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) { EXPECT_EQ(RowText(s, 8, 29, 30), "5 "); }).Key(KeyEnter);
  EXPECT_TRUE(EditHolidayField(record, FieldDay));
  EXPECT_EQ(record.Day, 5);
}

TEST_F(HolidayFieldDialogs, TogglesAndTheTypeSwitch) {
  ScriptedTerminal term;  // none of these opens a dialog
  HolidayRecord r = Holiday("Xmas", HolidayConstant, 12, 25, 0, 0, "X", 1, 0);
  EXPECT_TRUE(EditHolidayField(r, FieldScreenType));
  EXPECT_EQ(r.Type, HolidayVariable);
  EXPECT_EQ(r.Day, 6);  // Saturday
  EXPECT_EQ(r.Week, 1);
  EXPECT_TRUE(EditHolidayField(r, FieldScreenType));
  EXPECT_EQ(r.Type, HolidayConstant);
  EXPECT_EQ(r.Day, 6);
  EXPECT_EQ(r.Week, 1);

  // A day up to 6 is kept as the weekday; the week is the first, whatever the
  // Constant holiday held there (the add leaves it 0).
  for (const int week : {0, 3}) {
    HolidayRecord weekday = Holiday("Tue", HolidayConstant, 3, 2, week);
    EXPECT_TRUE(EditHolidayField(weekday, FieldScreenType));
    EXPECT_EQ(weekday.Day, 2) << week;
    EXPECT_EQ(weekday.Week, 1) << week;
  }
  HolidayRecord other = Holiday("Default", HolidayDefault, 3, 2);
  EXPECT_TRUE(EditHolidayField(other, FieldScreenType));
  EXPECT_EQ(other.Type, HolidayConstant);

  HolidayRecord t = Holiday("T", HolidayConstant, 1, 1, 0, 0, "X", 2, 7);
  EXPECT_TRUE(EditHolidayField(t, FieldAuthorLock));  // anything but 0 becomes 0
  EXPECT_TRUE(EditHolidayField(t, FieldOnOffSwitch));
  EXPECT_EQ(t.AuthorLock, 0);
  EXPECT_EQ(t.OnOffSwitch, 0);
  EXPECT_TRUE(EditHolidayField(t, FieldAuthorLock));
  EXPECT_TRUE(EditHolidayField(t, FieldOnOffSwitch));
  EXPECT_EQ(t.AuthorLock, 1);
  EXPECT_EQ(t.OnOffSwitch, 1);

  // A week of a holiday that is not Variable, and numbers past the fields, do nothing.
  HolidayRecord c = Holiday("C", HolidayConstant, 1, 1);
  EXPECT_TRUE(EditHolidayField(c, FieldWeek));
  EXPECT_TRUE(EditHolidayField(c, 0));
  EXPECT_TRUE(EditHolidayField(c, 10));
  EXPECT_EQ(c, Holiday("C", HolidayConstant, 1, 1));
}

TEST_F(HolidayFieldDialogs, SubMenusStartOnTheRecordsValue) {
  struct Case {
    const char* title;
    int field;
    HolidayRecord record;
    std::vector<std::uint16_t> keys;
    bool result;
    std::function<bool(const HolidayRecord&)> holds;
  } cases[] = {
      {"Select Month",
       FieldMonth,
       Holiday("M", HolidayConstant, 3, 1),
       {KeyDown, KeyEnter},
       true,
       [](const HolidayRecord& r) { return r.Month == 4; }},
      {"Select Month",
       FieldMonth,
       Holiday("M", HolidayConstant, 3, 1),
       {KeyDown, KeyEsc},
       false,
       [](const HolidayRecord& r) { return r.Month == 3; }},
      {"Select Month",
       FieldMonth,
       Holiday("M", HolidayConstant, 40, 1),
       {KeyEnter},
       true,
       [](const HolidayRecord& r) { return r.Month == 1; }},
      {"Select Day Of Week",
       FieldDay,
       Holiday("V", HolidayVariable, 5, 2, 1),
       {KeyDown, KeyEnter},
       true,
       [](const HolidayRecord& r) { return r.Day == 3; }},
      {"Select Day Of Week",
       FieldDay,
       Holiday("V", HolidayVariable, 5, 0, 1),
       {KeyEnter},
       true,
       [](const HolidayRecord& r) { return r.Day == 0; }},
      {"Select Week Number",
       FieldWeek,
       Holiday("V", HolidayVariable, 5, 1, 5),
       {KeyUp, KeyEnter},
       true,
       [](const HolidayRecord& r) { return r.Week == 4; }},
      {"Select Week Number",
       FieldWeek,
       Holiday("V", HolidayVariable, 5, 1, 5),
       {KeyEsc},
       false,
       [](const HolidayRecord& r) { return r.Week == 5; }},
  };
  for (const auto& c : cases) {
    HolidayRecord record = c.record;
    ScriptedTerminal term;
    ExpectOnScreen(term, c.title, 7);
    for (auto key : c.keys) term.Key(key);
    EXPECT_EQ(EditHolidayField(record, c.field), c.result) << c.title;
    EXPECT_TRUE(c.holds(record)) << c.title << " month " << record.Month << " day " << record.Day
                                 << " week " << record.Week;
    EXPECT_TRUE(term.ScriptDone()) << c.title;
  }
}

TEST_F(HolidayFieldDialogs, SubMenusWithoutMemory) {
  struct Case {
    int field;  // 0: the holiday type menu
    HolidayRecord record;
    const char* message;
    bool result;
  } cases[] = {
      {FieldWeek, Holiday("V", HolidayVariable, 5, 1, 2),
       "Unable to get enough memory for week number menu!", true},
      {FieldMonth, Holiday("V", HolidayVariable, 5, 1, 2),
       "Unable to get enough memory for month menu!", true},
      {FieldDay, Holiday("V", HolidayVariable, 5, 1, 2),
       "Unable to get enough memory for day of week menu!", true},
      {0, Holiday("N", HolidayDefault, 0, 0), "Unable to get enough memory for holiday type menu!",
       false},
  };
  for (const auto& c : cases) {
    HolidayRecord record = c.record;
    ScriptedTerminal term;
    ExpectMessage(term, c.message);
    FailAllocationAfter(0);
    const bool result = c.field == 0 ? HolidayTypeMenu(record) : EditHolidayField(record, c.field);
    EXPECT_EQ(result, c.result) << c.message;
    EXPECT_EQ(record, c.record) << c.message;
    EXPECT_TRUE(term.ScriptDone()) << c.message;
  }
}

class AddHolidayDialog : public HolidayEditor {};

// The add dialog's steps for a Constant or a Variable holiday, each a list of keys.
struct AddStep {
  const char* what;
  std::vector<std::uint16_t> keys;
};

std::vector<std::uint16_t> Typed(const std::string& text) {
  std::vector<std::uint16_t> keys(text.begin(), text.end());
  keys.push_back(KeyEnter);
  return keys;
}

std::vector<AddStep> ConstantSteps() {
  return {{"name", Typed("Groundhog Day")},
          {"screen title", Typed("grnd hog.bbs")},
          {"type", {KeyEnter}},
          {"month", {KeyDown, KeyEnter}},
          {"day", Typed("2")},
          {"shift", Typed("1")}};
}

std::vector<AddStep> VariableSteps() {
  return {{"name", Typed("Arbor Day")},
          {"screen title", Typed("arbor.bbs")},
          {"type", {KeyDown, KeyEnter}},
          {"month", {KeyDown, KeyDown, KeyDown, KeyEnter}},
          {"day of week", {KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyEnter}},
          {"week", {KeyEnd, KeyEnter}},
          {"shift", Typed("-2")}};
}

void Script(ScriptedTerminal& term, const std::vector<AddStep>& steps) {
  for (const auto& step : steps)
    for (auto key : step.keys) term.Key(key);
}

TEST_F(AddHolidayDialog, AddsAConstantAndAVariableHoliday) {
  const auto records = ThreeHolidays();
  WriteDat(DatBytes(records));
  {
    ScriptedTerminal term;
    Script(term, ConstantSteps());
    Answer(term, "OK to add new holiday to database?", true, true);
    EXPECT_TRUE(AddHoliday());
    EXPECT_TRUE(term.ScriptDone());
  }
  {
    ScriptedTerminal term;
    Script(term, VariableSteps());
    term.Key(KeyEsc);  // at the question: its default, Yes
    EXPECT_TRUE(AddHoliday());
    EXPECT_TRUE(term.ScriptDone());
  }
  auto expected = records;
  expected.push_back(Holiday("Groundhog Day", HolidayConstant, 2, 2, 0, 1, "GRNDHOG.BBS", 1, 0));
  expected.push_back(Holiday("Arbor Day", HolidayVariable, 4, 5, 5, -2, "ARBOR.BBS", 1, 0));
  EXPECT_EQ(ReadDat(), DatBytes(expected));
}

// A full file is told before the first question; one filled by another
// program while the questions ran is told after them. Nothing is written.
TEST_F(AddHolidayDialog, AFullFileIsTold) {
  const auto full =
      DatBytes(std::vector<HolidayRecord>(1023, Holiday("Day", HolidayConstant, 1, 1)));
  WriteDat(full);
  {
    ScriptedTerminal term;
    ExpectMessage(term, "Unable to add holiday. FESTRA.DAT holds 1023 holidays!");
    EXPECT_FALSE(AddHoliday());
    EXPECT_TRUE(term.ScriptDone());
  }
  EXPECT_EQ(ReadDat(), full);

  WriteDat(std::vector<std::uint8_t>(full.begin(), full.end() - 64));
  ScriptedTerminal term;
  Script(term, ConstantSteps());
  term.Check([&](const ScreenBuffer&) { WriteDat(full); });  // meanwhile
  Answer(term, "OK to add new holiday to database?", true, true);
  ExpectMessage(term, "Unable to add holiday. FESTRA.DAT holds 1023 holidays!");
  EXPECT_FALSE(AddHoliday());
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(ReadDat(), full);
}

TEST_F(AddHolidayDialog, EscBeforeTheQuestionOrNoAddsNothing) {
  const auto records = ThreeHolidays();
  for (const auto& steps : {ConstantSteps(), VariableSteps()}) {
    for (std::size_t stop = 0; stop <= steps.size(); ++stop) {
      WriteDat(DatBytes(records));
      ScriptedTerminal term;
      Script(term, std::vector<AddStep>(steps.begin(), steps.begin() + stop));
      const std::string what = stop < steps.size() ? steps[stop].what : "the question";
      if (stop < steps.size()) {
        term.Key(KeyEsc);
      } else {
        Answer(term, "OK to add new holiday to database?", true, false);
      }
      EXPECT_FALSE(AddHoliday()) << what;
      EXPECT_TRUE(term.ScriptDone()) << what;
      EXPECT_EQ(ReadDat(), DatBytes(records)) << what;
    }
  }
}

TEST_F(AddHolidayDialog, TypeMenuIsCentredAndMonthMenuScrollsInTenRows) {
  // The add runs in the options menu's ten rows: December is off the first page.
  WriteDat(DatBytes(ThreeHolidays()));
  ScriptedTerminal term;
  Script(term, {ConstantSteps()[0], ConstantSteps()[1]});
  term.Check([](const ScreenBuffer& s) {
    const auto constant = FindText(s, "Constant");
    const auto variable = FindText(s, "Variable");
    EXPECT_EQ(FindText(s, "Select Holiday Type").second, 7);
    EXPECT_EQ(constant.second, 9) << "the bar starts on the first item";
    EXPECT_EQ(variable.second, 10);
    // Centred in a box as wide as its title: not at the items' left edge.
    EXPECT_GT(constant.first, FindText(s, "Select Holiday Type").first) << ScreenText(s);
  });
  Script(term, {ConstantSteps()[2]});
  term.Check([](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "October").first, 0);
    EXPECT_EQ(FindText(s, "November").first, 0) << ScreenText(s);
  });
  term.Key(KeyEsc);
  EXPECT_FALSE(AddHoliday());
}

}  // namespace
}  // namespace festra
