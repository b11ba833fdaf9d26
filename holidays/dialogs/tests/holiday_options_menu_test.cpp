// The holiday options menu and the global extension change, driven through
// the scripted terminal on small FESTRA.DAT files.
#include "holidays/dialogs/holiday_options_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys.h"
#include "holidays/dialogs/extension_change.h"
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

enum Item { Add = 1, Edit, Delete, Sort, List, Extension, Print, Separator, Exit };

// The menu's items sit on rows 9 to 17, the pick lists' lines from row 9 on.
constexpr int FirstRow = 9;

std::vector<HolidayRecord> FourHolidays() {
  std::vector<HolidayRecord> records = {
      Holiday("New Year", HolidayConstant, 1, 1, 0, 0, "NEWYEAR.BBS"),
      Holiday("Christmas", HolidayConstant, 12, 25, 0, 0, "XMAS.ANS", 1, 1),
      Holiday("Mother's Day", HolidayVariable, 5, 0, 2, 0, "MOTHERS.BBS"),
      Holiday("Easter", HolidayInternal, 0, 0, 0, 0, "EASTER.BBS"),
  };
  for (std::size_t i = 0; i < records.size(); ++i)
    records[i].Reserved = {static_cast<std::uint8_t>(0xE0 + i), 1, 2, 3, 4, 5, 6, 7, 8, 9};
  return records;
}

// The date and name of the pick list's lines on the screen, top to bottom
// (a list of 39-character lines: its box spans columns 18 to 60).
std::vector<std::string> ShownLines(const ScreenBuffer& s, int count) {
  std::vector<std::string> out;
  for (int row = FirstRow; row < FirstRow + count; ++row)
    out.push_back(TrimRight(RowText(s, row, 20, 56)));
  return out;
}

class HolidayOptions : public testing::HolidayFileTest {
 protected:
  void SetUp() override {
    HolidayFileTest::SetUp();
    ResetUserInterface();
    Today = DateRecord{1996, 3, 15, 5};
  }
};

TEST_F(HolidayOptions, MenuShowsItsNineItemsAndLeavesByEscOrExit) {
  WriteDat(DatBytes(FourHolidays()));
  for (const bool byExit : {false, true}) {
    MenuMaxRows = 12;
    ScriptedTerminal term;
    Bar bar(term);
    term.Check([](const ScreenBuffer& s) {
      EXPECT_EQ(FindText(s, "Holiday Database").second, 7) << ScreenText(s);
      const char* items[] = {"Add New Holiday        ", "Edit Holiday           ",
                             "Delete Holiday         ", "Sort Holidays          ",
                             "List Holidays          ", "Global Extension Change",
                             "Print Holidays         ", "",
                             "         EXIT          "};
      for (int i = 0; i < 9; ++i) {
        if (i == 7) {
          std::string line;
          for (int k = 0; k < 23; ++k) line += "\u2500";
          EXPECT_EQ(RowText(s, FirstRow + i, 28, 50), line);
        } else {
          EXPECT_EQ(RowText(s, FirstRow + i, 28, 50), items[i]) << i + 1;
        }
      }
      EXPECT_EQ(MenuMaxRows, 10);
    });
    if (byExit) {
      bar.Pick(Exit);
    } else {
      term.Key(KeyEsc);
    }
    HolidayOptionsMenu();
    EXPECT_TRUE(term.ScriptDone());
  }
  EXPECT_EQ(ReadDat(), DatBytes(FourHolidays()));
}

TEST_F(HolidayOptions, DoesNotOpenWithoutHolidaysOrMemory) {
  {
    ScriptedTerminal term;
    ExpectMessage(term, "Unable to find FESTRA.DAT");
    HolidayOptionsMenu();
    EXPECT_TRUE(term.ScriptDone());
  }
  WriteDat(DatBytes(FourHolidays()));
  ScriptedTerminal term;
  ExpectMessage(term, "Not enough memory for holiday option menu!");
  FailAllocationAfter(2);  // the array and the list are had, the items not
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(HolidayOptions, AddedHolidayIsListedAtOnce) {
  WriteDat(DatBytes(FourHolidays()));
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(Add);
  term.Type("Flag Day").Key(KeyEnter).Type("flag.bbs").Key(KeyEnter);
  term.Key(KeyEnter);  // Constant
  for (int i = 0; i < 5; ++i) term.Key(KeyDown);
  term.Key(KeyEnter);  // June
  term.Type("14").Key(KeyEnter).Key(KeyEnter);
  Answer(term, "OK to add new holiday to database?", true, true);
  bar.Pick(List);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(FindText(s, "Holiday List").second, 7);
    EXPECT_EQ(FindText(s, "ESCape Cancels!").second, FirstRow + 6);
    EXPECT_EQ(ShownLines(s, 5),
              (std::vector<std::string>{"01/01 New Year", "12/25 Christmas", "05/12 Mother's Day",
                                        "02/20 Easter", "06/14 Flag Day"}))
        << ScreenText(s);
  });
  term.Key(KeyEsc).Key(KeyEsc);
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());

  auto expected = FourHolidays();
  expected.push_back(Holiday("Flag Day", HolidayConstant, 6, 14, 0, 0, "FLAG.BBS"));
  EXPECT_EQ(ReadDat(), DatBytes(expected));
}

TEST_F(HolidayOptions, EditedHolidayIsSavedAndTheListKeepsItsSortOrder) {
  WriteDat(DatBytes(FourHolidays()));
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(Sort);
  term.Keys({KeyDown, KeyEnter});  // Sort By Name
  bar.Pick(Edit);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(FindText(s, "Select Holiday To Edit").second, 7);
    EXPECT_EQ(ShownLines(s, 4), (std::vector<std::string>{"12/25 Christmas", "02/20 Easter",
                                                          "05/12 Mother's Day", "01/01 New Year"}));
  });
  term.Keys({KeyEnd, KeyEnter});  // New Year, the file's first record
  ExpectOnScreen(term, "Holiday Name:  New Year");
  term.Key(KeyEnter).Type("Year's Day").Key(KeyEnter);
  term.Key(KeyEnd).Key(KeyEnter);
  Answer(term, "Saving New Holiday. Are you sure?", true, true);
  bar.Pick(List);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(ShownLines(s, 4),
              (std::vector<std::string>{"12/25 Christmas", "02/20 Easter", "05/12 Mother's Day",
                                        "01/01 Year's Day"}))
        << "rebuilt from the file and sorted by name again\n"
        << ScreenText(s);
    // The shared choice: the bar is on the line last picked.
    EXPECT_EQ(s.Attr(25, FirstRow + 3), ColourScheme.MenuBar);
  });
  term.Key(KeyEsc).Key(KeyEsc);
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());

  auto expected = FourHolidays();
  expected[0].Name = "Year's Day";
  EXPECT_EQ(ReadDat(), DatBytes(expected));
}

TEST_F(HolidayOptions, EscInThePickListsOpensNothing) {
  WriteDat(DatBytes(FourHolidays()));
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(Edit);
  term.Keys({KeyDown, KeyEsc});
  ExpectOnScreen(term, "Global Extension Change");
  bar.Pick(Delete);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(FindText(s, "Select Holiday To Delete").second, 7);
    EXPECT_EQ(s.Attr(25, FirstRow + 1), ColourScheme.MenuBar) << "the line the bar was on";
  });
  term.Key(KeyEsc);
  ExpectOnScreen(term, "Global Extension Change");
  term.Key(KeyEsc);
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(ReadDat(), DatBytes(FourHolidays()));
}

TEST_F(HolidayOptions, DeleteAsksRefusesAndRemovesThePickedRecord) {
  const auto records = FourHolidays();
  WriteDat(DatBytes(records));
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(Delete);
  term.Keys({KeyDown, KeyEnter});  // Christmas, author-locked
  ExpectMessage(term, "Unable to delete selected holiday. Locked by Author!");
  bar.Pick(Delete);
  term.Keys({KeyDown, KeyEnter});  // the bar starts on Christmas: Mother's Day
  Answer(term, "OK to delete Mother's Day?", false, false);
  bar.Pick(Delete);
  term.Keys({KeyUp, KeyUp, KeyEnter});  // New Year
  Answer(term, "OK to delete New Year?", false, true);
  bar.Pick(List);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(ShownLines(s, 3),
              (std::vector<std::string>{"12/25 Christmas", "05/12 Mother's Day", "02/20 Easter"}));
  });
  term.Key(KeyEsc).Key(KeyEsc);
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(ReadDat(), DatBytes({records[1], records[2], records[3]}));
}

TEST_F(HolidayOptions, DeletingTheLastHolidayClosesTheMenu) {
  WriteDat(DatBytes({Holiday("Only", HolidayConstant, 1, 1)}));
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(Delete);
  term.Key(KeyEnter);
  Answer(term, "OK to delete Only?", false, true);
  ExpectMessage(term, "Unable to find any holidays!");
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_TRUE(ReadDat().empty());
}

TEST_F(HolidayOptions, EditorGetsThePickedLineOfAFridayThe13thHoliday) {
  // 2026 has three Friday the 13ths: the lines are dated 03/13, 11/13, 02/13.
  Today.Year = 2026;
  WriteDat(DatBytes({Holiday("Friday the 13th", HolidayInternal, 0, 0, 0, 0, "HD3074.BBS")}));
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(Edit);
  term.Keys({KeyDown, KeyEnter});
  term.Check([](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "Month:         November").first, 0) << ScreenText(s);
    EXPECT_NE(FindText(s, "Day:           13").first, 0);
  });
  term.Key(KeyEsc).Key(KeyEsc);
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());
}

// A full file: 1,023 records, the first a Friday-the-13th holiday, three of
// them in 2026, so 1,025 lines. Every line can be picked, and an add is
// refused before its first question.
TEST_F(HolidayOptions, EveryLineOfAFullFileCanBePicked) {
  Today = DateRecord{2026, 12, 22, 2};
  std::vector<HolidayRecord> many = {
      Holiday("Friday the 13th", HolidayInternal, 0, 0, 0, 0, "HD3074.BBS")};
  for (int i = 2; i <= 1023; ++i)
    many.push_back(Holiday("Holiday " + std::to_string(i), HolidayConstant, 1, 1));
  WriteDat(DatBytes(many));
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(Add);
  ExpectMessage(term, "Unable to add holiday. FESTRA.DAT holds 1023 holidays!");
  // The last line, in the edit list; the editor opens on its record.
  bar.Pick(Edit);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(FindText(s, "Only the first").first, 0) << "no notice, the whole list";
    EXPECT_NE(FindText(s, "Select Holiday To Edit").first, 0) << ScreenText(s);
  });
  term.Keys({KeyEnd, KeyEnter});
  ExpectOnScreen(term, "Holiday Name:  Holiday 1023");
  term.Key(KeyEsc);
  // The delete list starts on the line last picked; the one above it goes.
  bar.Pick(Delete);
  term.Keys({KeyUp, KeyEnter});
  Answer(term, "OK to delete Holiday 1022?", false, true);
  term.Key(KeyEsc);
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());
  const auto dat = ReadDat();
  ASSERT_EQ(dat.size(), 1022u * HolidayRecordSize);
  EXPECT_EQ(DatBytes({many[1022]}), std::vector<std::uint8_t>(dat.end() - 64, dat.end()))
      << "Holiday 1023 is the last record now";
}

// F3 in each of the three lists: the screen file of the holiday under the
// bar (found here in the data directory, the configuration's empty source
// path), and the list back exactly as it was, still working.
TEST_F(HolidayOptions, F3ShowsTheHolidaysScreenInEachPickList) {
  WriteDat(DatBytes(FourHolidays()));
  testing::WriteBytes("mothers.bbs", {'M', 'o', 'm', '\r', '\n', 0xC9, 0xCD});
  ScriptedTerminal term;
  Bar bar(term);
  ScreenBuffer list;
  for (const Item item : {Edit, Delete, List}) {
    bar.Pick(item);
    // Mother's Day; the lists share the line last picked.
    if (item == Edit) term.Keys({KeyDown, KeyDown});
    term.Check([&list](const ScreenBuffer& s) { list = s; });
    term.Key(KeyF3);
    term.Check([](const ScreenBuffer& s) {
      EXPECT_EQ(RowText(s, 1, 1, 4), "Mom ");
      EXPECT_EQ(RowText(s, 2, 1, 3), "\u2554\u2550 ");
    });
    term.Key(KeyEsc);
    term.Check([&list](const ScreenBuffer& s) { EXPECT_TRUE(s == list) << ScreenText(s); });
    term.Key(KeyEsc);
  }
  // A holiday whose screen is not there: a message, and the list stays.
  bar.Pick(List);
  term.Keys({KeyHome, KeyF3});
  ExpectMessage(term, "Screen file NEWYEAR.BBS not found!");
  term.Check([](const ScreenBuffer& s) { EXPECT_EQ(FindText(s, "Holiday List").second, 7); });
  term.Keys({KeyEsc, KeyEsc});
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(ReadDat(), DatBytes(FourHolidays()));
}

TEST_F(HolidayOptions, ExtensionChangeGoesThroughTheMenuAndKeepsTheList) {
  const auto records = FourHolidays();
  WriteDat(DatBytes(records));
  ScriptedTerminal term;
  Bar bar(term);
  bar.Pick(Extension);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(FindText(s, "Enter New File Extension For Holiday Files"), std::make_pair(19, 7));
    EXPECT_EQ(RowText(s, 8, 19, 21), "BBS") << "proposed from the first holiday";
    EXPECT_EQ(s.Attr(19, 8), ColourScheme.InputField);
    for (int row = 6; row <= 9; ++row) {
      EXPECT_EQ(s.Char(16, row), 0xDB);
      EXPECT_EQ(s.Char(63, row), 0xDB);
    }
  });
  term.Type("rip").Key(KeyEnter);
  Answer(term, "OK to save new file extensions?", false, true);
  ExpectOnScreen(term, "Global Extension Change");
  term.Key(KeyEsc);
  HolidayOptionsMenu();
  EXPECT_TRUE(term.ScriptDone());

  auto expected = records;
  for (auto& r : expected)
    r.ScreenFileName = r.ScreenFileName.substr(0, r.ScreenFileName.find('.')) + ".rip";
  EXPECT_EQ(ReadDat(), DatBytes(expected));
}

class ExtensionChange : public testing::HolidayFileTest {
 protected:
  void SetUp() override {
    HolidayFileTest::SetUp();
    ResetUserInterface();
  }
};

TEST_F(ExtensionChange, EveryScreenFileNameGetsTheCleanedExtension) {
  const std::vector<std::string> names = {"NEWYEAR.BBS",  "XMAS.ANS",     "NODOT",
                                          "ABCDEFGHIJ.B", "ABCDEFGHIJKL", ""};
  struct Case {
    std::string typed;  // replaces the proposal; empty: the proposal cleared
    std::vector<std::string> result;
  } cases[] = {
      {"scr", {"NEWYEAR.scr", "XMAS.scr", "NODOT.scr", "ABCDEFGHIJ.s", "ABCDEFGHIJKL", ".scr"}},
      {"", {"NEWYEAR.", "XMAS.", "NODOT.", "ABCDEFGHIJ.", "ABCDEFGHIJKL", "."}},
      {".b/", {"NEWYEAR.b", "XMAS.b", "NODOT.b", "ABCDEFGHIJ.b", "ABCDEFGHIJKL", ".b"}},
      {" a ", {"NEWYEAR.a", "XMAS.a", "NODOT.a", "ABCDEFGHIJ.a", "ABCDEFGHIJKL", ".a"}},
  };
  for (const auto& c : cases) {
    std::vector<HolidayRecord> records;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Internal and author-locked holidays change too; reserved bytes stay.
      records.push_back(Holiday("H" + std::to_string(i), i == 1 ? HolidayInternal : HolidayConstant,
                                1, 1, 0, 0, names[i], 1, i == 2 ? 1 : 0));
      records.back().Reserved = {1, 2, 3, 4, 5, 6, 7, 8, 9, static_cast<std::uint8_t>(i)};
    }
    const std::vector<std::uint8_t> tail = {0xAA, 0xBB};
    WriteDat(DatBytes(records, tail));
    HolidayArray array;
    {
      ScriptedTerminal load;
      ASSERT_TRUE(LoadHolidays(array));
    }
    ScriptedTerminal term;
    if (c.typed.empty()) {
      term.Keys({KeyDel, KeyDel, KeyDel});
    } else {
      term.Type(c.typed);
    }
    term.Key(KeyEnter);
    Answer(term, "OK to save new file extensions?", false, true);
    ChangeExtensions(array);
    EXPECT_TRUE(term.ScriptDone()) << c.typed;

    auto expected = records;
    for (std::size_t i = 0; i < names.size(); ++i) expected[i].ScreenFileName = c.result[i];
    EXPECT_EQ(ReadDat(), DatBytes(expected, tail)) << "'" << c.typed << "'";
    EXPECT_EQ(array.Bytes, DatBytes(expected, tail));
  }
}

TEST_F(ExtensionChange, EscOrNoChangesNothingAndOnlyTheFirstRecordProposes) {
  const std::vector<HolidayRecord> records = {
      Holiday("A", HolidayConstant, 1, 1, 0, 0, "NODOT"),
      Holiday("B", HolidayConstant, 1, 1, 0, 0, "B.ANS"),
  };
  struct Case {
    bool esc;  // Esc in the field, else No to the question (also its default)
    std::uint16_t answer;
  } cases[] = {{true, 0}, {false, KeyEnter}, {false, KeyEsc}};
  for (const auto& c : cases) {
    WriteDat(DatBytes(records));
    HolidayArray array;
    array.Bytes = DatBytes(records);
    ScriptedTerminal term;
    term.Check([](const ScreenBuffer& s) { EXPECT_EQ(RowText(s, 8, 19, 21), "   "); });
    term.Type("zip");
    if (c.esc) {
      term.Key(KeyEsc);
    } else {
      term.Key(KeyEnter);
      ExpectOnScreen(term, "OK to save new file extensions?");
      term.Key(c.answer);
    }
    ChangeExtensions(array);
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(ReadDat(), DatBytes(records));
    EXPECT_EQ(array.Bytes, DatBytes(records));
    EXPECT_EQ(Screen, ScreenBuffer{}) << "the screen comes back";
  }
}

}  // namespace
}  // namespace festra
