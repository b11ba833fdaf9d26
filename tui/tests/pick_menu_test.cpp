#include "tui/pick_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/scripted_terminal.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {
namespace {

using testing::FindText;
using testing::ResetUserInterface;
using testing::RowText;
using testing::ScriptedTerminal;

constexpr std::uint8_t Up = 0x1E, Down = 0x1F, Side = 0xBA;

MenuItems Items(const std::vector<std::string>& texts) {
  MenuItems items(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) items[i].SetText(texts[i]);
  return items;
}

// "Item 01" to "Item nn".
MenuItems Numbered(int n) {
  std::vector<std::string> texts;
  for (int i = 1; i <= n; ++i)
    texts.push_back("Item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return Items(texts);
}

// The trimmed texts of `rows` item rows from `firstRow`, columns from..to.
std::vector<std::string> Shown(const ScreenBuffer& s, int firstRow, int rows, int from, int to) {
  std::vector<std::string> out;
  for (int r = firstRow; r < firstRow + rows; ++r) out.push_back(Trim(RowText(s, r, from, to)));
  return out;
}

std::vector<std::string> Range(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i)
    out.push_back("Item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return out;
}

// A background the menu must give back untouched.
void PaintPattern() {
  for (int r = 1; r <= ScreenRows; ++r)
    for (int c = 1; c <= ScreenCols; ++c)
      Screen.Set(c, r, static_cast<std::uint8_t>('a' + (c + r) % 26), 0x07);
}

// Geometry of the 25-item list "List" below: width 11, centred on 40.
constexpr int X1 = 34, X2 = 44, ItemCol = 36, ItemLast = 42, FirstRow = 9, LastRow = 18;

void ExpectArrows(const ScreenBuffer& s, int row, std::uint8_t ch) {
  EXPECT_EQ(s.Char(X1, row), ch) << "row " << row;
  EXPECT_EQ(s.Char(X2, row), ch) << "row " << row;
  const std::uint8_t attr = ch == Side ? ColourScheme.MenuFrame : ColourScheme.MenuMark;
  EXPECT_EQ(s.Attr(X1, row), attr);
  EXPECT_EQ(s.Attr(X2, row), attr);
}

TEST(AskYesNo, LayoutOfTheQuestion) {
  ResetUserInterface();
  PaintPattern();
  const ScreenBuffer before = Screen;
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(25, 6), 0xC9);
    EXPECT_EQ(s.Char(53, 13), 0xBC);
    EXPECT_EQ(RowText(s, 6, 26, 28), "[■]");
    EXPECT_EQ(s.Attr(27, 6), ColourScheme.MenuMark);
    EXPECT_EQ(RowText(s, 7, 26, 52), " Use Extended Ascii Lines? ");
    EXPECT_EQ(s.Attr(26, 7), ColourScheme.MenuTitle);
    std::string separator = "╠";
    for (int i = 0; i < 27; ++i) separator += "═";
    EXPECT_EQ(RowText(s, 8, 25, 53), separator + "╣");
    // Each item centred in 25 columns from column 27.
    EXPECT_EQ(RowText(s, 9, 27, 51), CenterText("Yes", 25));
    EXPECT_EQ(RowText(s, 10, 27, 51), CenterText("No", 25));
    EXPECT_EQ(s.Char(25, 11), 0xCC);  // footer separator
    EXPECT_EQ(Trim(RowText(s, 12, 26, 52)), "↑ or ↓ to Select");
    // The bar covers the item text only, not the marker or the blank frame column.
    for (int c = 27; c <= 51; ++c) EXPECT_EQ(s.Attr(c, 9), ColourScheme.MenuBar) << c;
    EXPECT_EQ(s.Attr(26, 9), ColourScheme.MenuItem);
    EXPECT_EQ(s.Attr(52, 9), ColourScheme.MenuFrame);
    EXPECT_EQ(s.Attr(27, 10), ColourScheme.MenuItem);
    EXPECT_EQ(s.Attr(55, 10), 0x08);  // shadow
  });
  term.Key(KeyEsc);
  EXPECT_TRUE(AskYesNo("Use Extended Ascii Lines?", true));
  EXPECT_EQ(Screen, before);
}

TEST(AskYesNo, Answers) {
  struct Case {
    bool defaultYes;
    std::vector<std::uint16_t> keys;
    bool answer;
  } cases[] = {
      {true, {KeyEsc}, true},
      {false, {KeyEsc}, false},
      {true, {KeyEnter}, true},
      {false, {KeyEnter}, false},
      {true, {KeyDown, KeyEnter}, false},
      {false, {KeyUp, KeyEnter}, true},
      {false, {'y', KeyEnter}, true},
      {true, {KeyDown, KeyEsc}, true},  // Esc answers the default wherever the bar is
  };
  for (const Case& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    for (auto k : c.keys) term.Key(k);
    EXPECT_EQ(AskYesNo("Saving New Data. Are you sure?", c.defaultYes), c.answer);
    EXPECT_TRUE(term.ScriptDone());
  }
}

TEST(AskYesNo, WithoutMemoryReportsAndAnswersTheDefault) {
  for (bool defaultYes : {true, false}) {
    ResetUserInterface();
    ScriptedTerminal term;
    term.Check([](const ScreenBuffer& s) {
      EXPECT_NE(FindText(s, "Not enough memory for Check Menu!").first, 0);
      EXPECT_EQ(FindText(s, "Yes").first, 0);
    });
    term.Key(KeyEnter);
    FailAllocationAfter(0);
    EXPECT_EQ(AskYesNo("Question?", defaultYes), defaultYes);
    EXPECT_TRUE(term.ScriptDone());
  }
}

TEST(PickMenu, ShortListHasNoArrowsAndRefusesMovesPastItsEnds) {
  struct Case {
    std::uint16_t start;
    std::uint16_t key;
  } cases[] = {
      {3, KeyDown}, {3, KeyEnd}, {3, KeyPgDn}, {1, KeyUp}, {1, KeyHome}, {1, KeyPgUp},
  };
  for (const Case& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    MenuItems items = Items({"One", "Two", "Six"});
    // Width 7 on column 40: columns 36 to 42, item rows 9 to 11.
    term.Check([](const ScreenBuffer& s) {
      for (int row : {9, 11}) {
        EXPECT_EQ(s.Char(36, row), Side);
        EXPECT_EQ(s.Char(42, row), Side);
      }
      EXPECT_EQ(s.Char(36, 12), 0xC8);  // no footer: the bottom follows the items
    });
    term.Key(c.key).Key(KeyEnter);
    std::uint16_t choice = c.start;
    const KeyCode key = PickMenu(items, 3, choice, {});
    EXPECT_EQ(term.ErrorBeeps(), 1) << std::hex << c.key;
    EXPECT_EQ(choice, c.start);
    EXPECT_EQ(key, KeyEnter);
  }
}

TEST(PickMenu, ScrollsALongListOneLineAtATime) {
  ResetUserInterface();
  PaintPattern();
  const ScreenBuffer before = Screen;
  ScriptedTerminal term;
  MenuItems items = Numbered(25);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(X1, 6), 0xC9);
    EXPECT_EQ(s.Char(X2, 19), 0xBC);
    EXPECT_EQ(Shown(s, FirstRow, 10, ItemCol, ItemLast), Range(1, 10));
    ExpectArrows(s, FirstRow, Side);
    ExpectArrows(s, LastRow, Down);
  });
  for (int i = 0; i < 9; ++i) term.Key(KeyDown);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Shown(s, FirstRow, 10, ItemCol, ItemLast), Range(1, 10));
    EXPECT_EQ(s.Attr(ItemCol, LastRow), ColourScheme.MenuBar);
  });
  term.Key(KeyDown);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Shown(s, FirstRow, 10, ItemCol, ItemLast), Range(2, 11));
    ExpectArrows(s, FirstRow, Up);
    ExpectArrows(s, LastRow, Down);
    EXPECT_EQ(s.Attr(ItemCol, LastRow), ColourScheme.MenuBar);
    EXPECT_EQ(s.Attr(ItemCol, LastRow - 1), ColourScheme.MenuItem);
    EXPECT_EQ(s.Char(X1 + 1, LastRow), ' ');
    EXPECT_EQ(s.Attr(X2 - 1, LastRow), ColourScheme.MenuFrame);  // not scrolled over
  });
  term.Key(KeyEnd);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Shown(s, FirstRow, 10, ItemCol, ItemLast), Range(16, 25));
    EXPECT_EQ(s.Attr(ItemCol, LastRow), ColourScheme.MenuBar);
    ExpectArrows(s, FirstRow, Up);
    ExpectArrows(s, LastRow, Side);
  });
  // Up from the top row of the last page scrolls back by one line.
  for (int i = 0; i < 10; ++i) term.Key(KeyUp);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Shown(s, FirstRow, 10, ItemCol, ItemLast), Range(15, 24));
    EXPECT_EQ(s.Attr(ItemCol, FirstRow), ColourScheme.MenuBar);
    ExpectArrows(s, LastRow, Down);
  });
  term.Key(KeyHome);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Shown(s, FirstRow, 10, ItemCol, ItemLast), Range(1, 10));
    EXPECT_EQ(s.Attr(ItemCol, FirstRow), ColourScheme.MenuBar);
    ExpectArrows(s, FirstRow, Side);
  });
  term.Key(KeyEsc);
  std::uint16_t choice = 1;
  const KeyCode key = PickMenu(items, 25, choice, {.Title = "List"});
  EXPECT_EQ(key, KeyEsc);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(term.ErrorBeeps(), 0);
  EXPECT_EQ(Screen, before);
}

TEST(PickMenu, PageKeys) {
  struct Case {
    std::uint16_t start;
    std::uint16_t key;
    std::uint16_t choice;
    int firstShown;
  } cases[] = {
      {1, KeyPgDn, 11, 7},                         // current on row 5 of the new window
      {11, KeyPgUp, 1, 1}, {20, KeyPgDn, 25, 16},  // less than a page left: to the last item
      {5, KeyPgUp, 1, 1},  {3, KeyPgDn, 13, 9},   {16, KeyPgUp, 6, 2},
  };
  for (const Case& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    MenuItems items = Numbered(25);
    term.Key(c.key).Check([&c](const ScreenBuffer& s) {
      const auto shown = Shown(s, FirstRow, 10, ItemCol, ItemLast);
      EXPECT_EQ(shown.front(), Range(c.firstShown, c.firstShown).front()) << c.start;
      const int row = FirstRow + c.choice - c.firstShown;
      EXPECT_EQ(s.Attr(ItemCol, row), ColourScheme.MenuBar);
    });
    term.Key(KeyEnter);
    std::uint16_t choice = c.start;
    (void)PickMenu(items, 25, choice, {.Title = "List"});
    EXPECT_EQ(choice, c.choice) << c.start;
  }
}

TEST(PickMenu, StartingChoicePlacesTheWindow) {
  struct Case {
    int count;
    int rows;
    std::uint16_t choice;
    std::uint16_t current;
    int top;
  } cases[] = {
      {25, 10, 20, 20, 16},                        // item 20 on the fifth row
      {25, 10, 5, 5, 1},    {25, 10, 24, 24, 16},  // the last page
      {25, 10, 0, 1, 1},    {25, 10, 26, 1, 1},
      {8, 10, 8, 8, 1},     {20, 13, 14, 14, 8},  // an odd window never runs past the last item
      {5, 1, 4, 4, 4},                            // a one-row window shows the current item
  };
  for (const Case& c : cases) {
    ResetUserInterface();
    MenuMaxRows = static_cast<std::uint8_t>(c.rows);
    ScriptedTerminal term;
    MenuItems items = Numbered(c.count);
    const int visible = std::min(c.count, c.rows);
    term.Check([&](const ScreenBuffer& s) {
      const int last = std::min(c.top + visible - 1, c.count);
      EXPECT_EQ(Shown(s, FirstRow, visible, ItemCol, ItemLast), Range(c.top, last))
          << c.count << "/" << c.choice;
      EXPECT_EQ(s.Attr(ItemCol, FirstRow + c.current - c.top), ColourScheme.MenuBar);
    });
    term.Key(KeyEnter);
    std::uint16_t choice = c.choice;
    (void)PickMenu(items, c.count, choice, {.Title = "List"});
    EXPECT_EQ(choice, c.current);
  }
}

TEST(PickMenu, TypeAheadInAMonthList) {
  ResetUserInterface();
  ScriptedTerminal term;
  MenuItems items = Items({"January", "February", "March", "April", "May", "June", "July", "August",
                           "September", "October", "November", "December"});
  auto barOn = [](const std::string& month) {
    return [month](const ScreenBuffer& s) {
      const auto at = FindText(s, month);
      ASSERT_NE(at.first, 0) << month;
      EXPECT_EQ(s.Attr(at.first, at.second), ColourScheme.MenuBar) << month;
    };
  };
  term.Key('m').Check(barOn("March"));
  term.Key('a').Check(barOn("March"));
  term.Key('y').Check(barOn("May"));
  term.Key('x').Check(barOn("May"));
  term.Key('j').Check(barOn("May"));  // "MAYXJ" matches nothing either
  term.Key(KeyDown).Check(barOn("June"));
  term.Type("jul").Check(barOn("July"));
  term.Key(KeyEnter);
  std::uint16_t choice = 1;
  (void)PickMenu(items, 12, choice, {.Title = "Select Month", .CentreItems = true});
  EXPECT_EQ(choice, 7);
  EXPECT_EQ(term.ErrorBeeps(), 0);
}

TEST(PickMenu, TypeAheadWithBlanksAndWrapping) {
  ResetUserInterface();
  ScriptedTerminal term;
  MenuItems items = Items({"Easter", "Newsday", "New Year", "Arbor Day"});
  term.Key(' ').Key('n').Key('e').Key('w').Key(' ').Key(KeyEnter);  // "NEW " after a lone blank
  std::uint16_t choice = 1;
  (void)PickMenu(items, 4, choice, {.CentreItems = true});
  EXPECT_EQ(choice, 3);

  // From the last item the search wraps to the first.
  term.Key('e').Key(KeyEnter);
  choice = 4;
  (void)PickMenu(items, 4, choice, {.CentreItems = true});
  EXPECT_EQ(choice, 1);
}

TEST(PickMenu, BoxWidthFromTitleFooterAndItems) {
  const std::string eighty = [] {
    std::string s;
    for (int i = 0; i < 8; ++i) s += "ABCDEFGHIJ";
    return s;
  }();
  struct Case {
    std::string title;
    std::string footer;
    int x1, x2;
  } cases[] = {
      {std::string(70, 'T'), "", 3, 76},
      {std::string(71, 'T'), "", 2, 76},
      {eighty, "", 2, 76},
      {"T", std::string(30, 'F'), 23, 56},
      {"", "", 34, 44},  // the items decide: "Item 01" and 4 gives 11
  };
  for (const Case& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    MenuItems items = Numbered(3);
    term.Check([&](const ScreenBuffer& s) {
      EXPECT_EQ(s.Char(c.x1, 6), 0xC9) << c.title.size() << "/" << c.footer.size();
      EXPECT_EQ(s.Char(c.x2, 6), 0xBB) << c.title.size() << "/" << c.footer.size();
      if (c.title == eighty) {
        EXPECT_EQ(RowText(s, 7, c.x1 + 1, c.x2 - 1), eighty.substr(0, 73));
      }
      if (!c.footer.empty()) {
        EXPECT_EQ(Trim(RowText(s, 13, c.x1 + 1, c.x2 - 1)), c.footer);
      }
    });
    term.Key(KeyEsc);
    std::uint16_t choice = 1;
    (void)PickMenu(items, 3, choice, {.Title = c.title, .Footer = c.footer});
  }
}

TEST(PickMenu, CentringRewritesTheTextsOnly) {
  ResetUserInterface();
  ScriptedTerminal term;
  MenuItems items = Items({"A", "BBB", "CC", "never shown"});
  items[1].Extra()[0] = 0x42;
  items[1].Extra()[4] = 0x99;
  term.Key(KeyEsc);
  std::uint16_t choice = 1;
  (void)PickMenu(items, 3, choice, {.Title = "Title!", .CentreItems = true});
  // Width 10 from the title: items centred in 6 columns.
  EXPECT_EQ(items[0].Text(), "  A   ");
  EXPECT_EQ(items[1].Text(), " BBB  ");
  EXPECT_EQ(items[1].Extra()[0], 0x42);
  EXPECT_EQ(items[1].Extra()[4], 0x99);
  EXPECT_EQ(items[3].Text(), "never shown");  // beyond Count
}

TEST(PickMenu, CountBelowTheArraySize) {
  ResetUserInterface();
  ScriptedTerminal term;
  MenuItems items = Numbered(6);
  term.Check([](const ScreenBuffer& s) { EXPECT_EQ(FindText(s, "Item 04").first, 0); });
  term.Key(KeyEnd).Key(KeyEnter);
  std::uint16_t choice = 1;
  (void)PickMenu(items, 3, choice, {});
  EXPECT_EQ(choice, 3);
}

// Past 255 items every item is reached: a start far down, End, type-ahead.
TEST(PickMenu, ListsOfOverAThousandItems) {
  ResetUserInterface();
  std::vector<std::string> texts;
  for (int i = 1; i <= 1030; ++i) texts.push_back("Line " + std::to_string(10000 + i).substr(1));
  MenuItems items = Items(texts);
  ScriptedTerminal term;
  // Choice 1000: Top 996, the bar on the fifth row.
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Trim(RowText(s, FirstRow, 35, 43)), "Line 0996");
    EXPECT_EQ(s.Attr(35, FirstRow + 4), ColourScheme.MenuBar);
  });
  term.Key(KeyEnd);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Trim(RowText(s, LastRow, 35, 43)), "Line 1030");
    EXPECT_EQ(s.Attr(35, LastRow), ColourScheme.MenuBar);
  });
  term.Key(KeyDown);  // past the end: a beep, nothing moves
  for (char c : std::string("line 0300")) term.Key(static_cast<KeyCode>(c));
  term.Key(KeyEnter);
  std::uint16_t choice = 1000;
  EXPECT_EQ(PickMenu(items, 1030, choice, {.Title = "Lines"}), KeyEnter);
  EXPECT_EQ(choice, 300);
  EXPECT_EQ(term.ErrorBeeps(), 1);
}

TEST(PickMenu, MouseClicks) {
  struct Case {
    const char* what;
    std::function<void(ScriptedTerminal&)> script;
    std::uint16_t choice;
    KeyCode key;
  } cases[] = {
      {"click selects, second click chooses",
       [](ScriptedTerminal& t) {
         t.LeftClick(ItemCol + 2, FirstRow + 2).LeftClick(ItemLast, FirstRow + 2);
       },
       3, KeyEnter},
      {"click on the current item chooses it",
       [](ScriptedTerminal& t) { t.LeftClick(ItemCol, FirstRow); }, 1, KeyEnter},
      {"left close mark", [](ScriptedTerminal& t) { t.Key(KeyDown).LeftClick(X1 + 2, 6); }, 2,
       KeyEsc},
      {"right close mark", [](ScriptedTerminal& t) { t.RightClick(X1 + 2, 6); }, 1, KeyEsc},
      {"right click on an item does nothing",
       [](ScriptedTerminal& t) { t.RightClick(ItemCol, FirstRow + 4).Idle().Key(KeyEnter); }, 1,
       KeyEnter},
      {"bracket of the close mark does nothing",
       [](ScriptedTerminal& t) { t.LeftClick(X1 + 1, 6).Idle().Key(KeyEnter); }, 1, KeyEnter},
      {"marker column does nothing",
       [](ScriptedTerminal& t) { t.LeftClick(X1 + 1, FirstRow + 3).Idle().Key(KeyEnter); }, 1,
       KeyEnter},
      {"movement without a click does nothing",
       [](ScriptedTerminal& t) { t.Mouse(ItemCol, FirstRow + 3, 0).Idle().Key(KeyEnter); }, 1,
       KeyEnter},
      {"left on the lower frame: one down",
       [](ScriptedTerminal& t) { t.LeftClick(X1, LastRow).Idle().Key(KeyEnter); }, 2, KeyEnter},
      {"right on the lower frame: a page down",
       [](ScriptedTerminal& t) { t.RightClick(X2, LastRow).Idle().Key(KeyEnter); }, 11, KeyEnter},
      {"then left on the upper frame: one up",
       [](ScriptedTerminal& t) {
         t.RightClick(X2, LastRow)
             .LeftClick(X1, FirstRow)
             .LeftClick(X1, FirstRow)
             .Idle()
             .Key(KeyEnter);
       },
       9, KeyEnter},
      {"right on the upper frame: a page up",
       [](ScriptedTerminal& t) { t.Key(KeyEnd).RightClick(X1, FirstRow).Idle().Key(KeyEnter); }, 15,
       KeyEnter},
  };
  // A key that waits beside queued mouse events is read first, so the scripts
  // let the mouse events through (Idle) before the next key.
  for (const Case& c : cases) {
    ResetUserInterface();
    ScriptedTerminal term;
    MenuItems items = Numbered(25);
    c.script(term);
    std::uint16_t choice = 1;
    const KeyCode key = PickMenu(items, 25, choice, {.Title = "List"});
    EXPECT_EQ(choice, c.choice) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
    EXPECT_FALSE(ExtendedKey) << c.what;
    EXPECT_FALSE(MousePending) << c.what;
    EXPECT_TRUE(term.ScriptDone()) << c.what;
  }
}

TEST(PickMenu, MouseOnAOneRowMenu) {
  ResetUserInterface();
  MenuMaxRows = 1;
  ScriptedTerminal term;
  MenuItems items = Numbered(5);
  // One row: the box is rows 6 to 10, the item row is 9 with both arrows on it.
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(X1, FirstRow), Down);
    EXPECT_EQ(s.Char(X1, 10), 0xC8);
  });
  term.LeftClick(X1, FirstRow).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Trim(RowText(s, FirstRow, ItemCol, ItemLast)), "Item 02");
  });
  term.RightClick(X2, FirstRow).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Trim(RowText(s, FirstRow, ItemCol, ItemLast)), "Item 03");
    EXPECT_EQ(s.Attr(ItemCol, FirstRow), ColourScheme.MenuBar);
  });
  term.Key(KeyEnd).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(Trim(RowText(s, FirstRow, ItemCol, ItemLast)), "Item 05");
    EXPECT_EQ(s.Attr(ItemCol, FirstRow), ColourScheme.MenuBar);
  });
  term.LeftClick(ItemCol, FirstRow);
  std::uint16_t choice = 1;
  const KeyCode key = PickMenu(items, 5, choice, {.Title = "List"});
  EXPECT_EQ(choice, 5);
  EXPECT_EQ(key, KeyEnter);
}

// A notch of the wheel over the box moves the list and its bar by three
// items (by a page where fewer rows show); outside the box, or at an end, it
// does nothing, without a beep.
TEST(PickMenu, WheelMovesTheList) {
  const struct {
    const char* what;
    int count, rows;
    std::uint16_t start;
    int col, notches;
    std::uint16_t choice;  // the item under the bar afterwards
    int firstShown;        // the item on the first row
  } cases[] = {
      {"down a notch", 25, 10, 1, 40, 1, 4, 4},
      {"down six notches, to the last page", 25, 10, 1, 40, 6, 19, 16},
      {"down on the last page", 25, 10, 20, 40, 2, 25, 16},
      {"up a notch", 25, 10, 25, 40, -1, 22, 13},
      {"up at the top", 25, 10, 1, 40, -1, 1, 1},
      {"over the frame", 25, 10, 1, X1, 1, 4, 4},
      {"outside the box", 25, 10, 1, X1 - 1, 1, 1, 1},
      {"a short list", 3, 10, 1, 40, 1, 3, 1},
      {"one row shows", 5, 1, 1, 40, 1, 2, 2},
      {"two rows show", 5, 2, 1, 40, 1, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetUserInterface();
    MenuMaxRows = static_cast<std::uint8_t>(c.rows);
    ScriptedTerminal term;
    MenuItems items = Numbered(c.count);
    term.Wheel(c.col, FirstRow, c.notches).Check([&c](const ScreenBuffer& s) {
      const int x1 = 40 - 6;  // every list here is 11 wide
      EXPECT_EQ(Trim(RowText(s, FirstRow, x1 + 2, x1 + 8)),
                Range(c.firstShown, c.firstShown).front());
      EXPECT_EQ(s.Attr(ItemCol, FirstRow + c.choice - c.firstShown), ColourScheme.MenuBar);
    });
    term.Key(KeyEnter);
    std::uint16_t choice = c.start;
    EXPECT_EQ(PickMenu(items, c.count, choice, {.Title = "List"}), KeyEnter);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(term.ErrorBeeps(), 0);
  }
}

// The hidden cursor rests on the start of the bar after every move, for the
// screen readers and braille displays that follow it.
TEST(PickMenu, HiddenCursorRestsOnTheBar) {
  ResetUserInterface();
  ScriptedTerminal term;
  MenuItems items = Numbered(25);
  auto cursorOn = [&term](int row) {
    return [&term, row](const ScreenBuffer&) {
      EXPECT_EQ(term.LastCursor().Col, ItemCol);
      EXPECT_EQ(term.LastCursor().Row, row);
      EXPECT_FALSE(term.LastCursor().Visible);
    };
  };
  term.Check(cursorOn(FirstRow));
  term.Key(KeyDown).Check(cursorOn(FirstRow + 1));
  term.Key(KeyPgDn).Check(cursorOn(13));  // item 12, on row 5 of items 8 to 17
  term.Key(KeyEnd).Check(cursorOn(LastRow));
  term.Key(KeyUp).Check(cursorOn(LastRow - 1));
  term.Key(KeyHome).Check(cursorOn(FirstRow));
  term.Type("it").Check(cursorOn(FirstRow));
  term.Wheel(40, 12, 1).Check(cursorOn(FirstRow));  // the list moved under it
  term.LeftClick(ItemCol + 3, 12).Check(cursorOn(12));
  term.Key(KeyEsc);
  std::uint16_t choice = 1;
  (void)PickMenu(items, 25, choice, {.Title = "List"});
  EXPECT_EQ(choice, 7);

  // The Yes/No question: on "Yes", then on "No".
  ScriptedTerminal question;
  question.Check([&question](const ScreenBuffer&) {
    EXPECT_EQ(question.LastCursor().Col, 27);
    EXPECT_EQ(question.LastCursor().Row, 9);
  });
  question.Key(KeyDown).Check(
      [&question](const ScreenBuffer&) { EXPECT_EQ(question.LastCursor().Row, 10); });
  question.Key(KeyEnter);
  EXPECT_FALSE(AskYesNo("Use Extended Ascii Lines?", true));
}

class FieldModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUserInterface();
    PaintPattern();
    Screen.SetAttr(70, 20, 0x8F);  // the form's highlighted field
    before_ = Screen;
  }
  ScreenBuffer before_;
  MenuItems items_ = Numbered(5);
  std::uint16_t choice_ = 3;
  KeyCode key_ = 0xFFFF;
};

TEST_F(FieldModeTest, OtherKeyReturnsAtOnce) {
  ScriptedTerminal term;
  term.Key(KeyDown);
  key_ = PickMenu(items_, 5, choice_, {.Title = "List", .FieldMode = true});
  EXPECT_EQ(key_, KeyDown);
  EXPECT_EQ(choice_, 3);
  EXPECT_EQ(Screen, before_);
}

TEST_F(FieldModeTest, EnterOpensOnTheChoice) {
  ScriptedTerminal term;
  term.Key(KeyEnter).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Attr(ItemCol, FirstRow + 2), ColourScheme.MenuBar);
  });
  term.Key(KeyDown).Key(KeyEnter);
  key_ = PickMenu(items_, 5, choice_, {.Title = "List", .FieldMode = true});
  EXPECT_EQ(key_, KeyEnter);
  EXPECT_EQ(choice_, 4);
  EXPECT_EQ(Screen, before_);
}

TEST_F(FieldModeTest, ClickOnTheHighlightedFieldOpens) {
  ScriptedTerminal term;
  term.LeftClick(70, 20);
  // The press alone is no click: it is left pending for the form.
  key_ = PickMenu(items_, 5, choice_, {.Title = "List", .FieldMode = true});
  EXPECT_EQ(key_, KeyMouse);
  EXPECT_TRUE(MousePending);
  EXPECT_TRUE(MouseEvent.LeftDown);
  EXPECT_EQ(Screen, before_);

  term.Check([](const ScreenBuffer& s) { EXPECT_NE(FindText(s, "Item 03").first, 0); });
  term.Key(KeyEsc);
  key_ = PickMenu(items_, 5, choice_, {.Title = "List", .FieldMode = true});
  EXPECT_EQ(key_, KeyEsc);
  EXPECT_EQ(choice_, 3);
  EXPECT_EQ(Screen, before_);
}

TEST_F(FieldModeTest, ClickElsewhereStaysPending) {
  ScriptedTerminal term;
  term.Mouse(10, 2, 1).Idle();
  key_ = PickMenu(items_, 5, choice_, {.Title = "List", .FieldMode = true});  // the press
  term.Mouse(10, 2, 0);
  key_ =
      PickMenu(items_, 5, choice_, {.Title = "List", .FieldMode = true});  // the release: a click
  EXPECT_EQ(key_, KeyMouse);
  EXPECT_TRUE(MousePending);
  EXPECT_TRUE(MouseEvent.LeftClick);
  EXPECT_EQ(MouseEvent.Col, 10);
  EXPECT_EQ(choice_, 3);
  EXPECT_EQ(Screen, before_);
}

TEST_F(FieldModeTest, ChoiceZeroOpensAtOnce) {
  ScriptedTerminal term;
  term.Check(
      [](const ScreenBuffer& s) { EXPECT_EQ(s.Attr(ItemCol, FirstRow), ColourScheme.MenuBar); });
  term.Key(KeyEnter);
  choice_ = 0;
  key_ = PickMenu(items_, 5, choice_, {.Title = "List", .FieldMode = true});
  EXPECT_EQ(choice_, 1);
  EXPECT_EQ(key_, KeyEnter);
}

TEST(PickMenu, PlacedOnAnotherColumnAndRow) {
  ResetUserInterface(true);
  ScriptedTerminal term(true);
  MenuItems items = Numbered(2);
  // Width 11 on column 20: columns 14 to 24; rows 5 to 12, the footer on 11.
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Char(14, 5), 0xC9);
    EXPECT_EQ(s.Char(24, 12), 0xBC);
    EXPECT_EQ(s.Char(14, 10), 0xCC);
    EXPECT_EQ(Trim(RowText(s, 11, 15, 23)), "F");
    EXPECT_EQ(s.Attr(15, 11), 0x1E);  // MenuFooter in colour
    EXPECT_EQ(s.Attr(16, 8), 0x5E);   // MenuBar in colour
    EXPECT_EQ(s.Attr(16, 9), 0x1A);   // MenuItem in colour
  });
  term.Key(KeyEsc);
  std::uint16_t choice = 1;
  (void)PickMenu(items, 2, choice, {.Footer = "F", .CentreColumn = 20, .TopRow = 5});
}

}  // namespace
}  // namespace festra
