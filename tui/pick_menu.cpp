#include "tui/pick_menu.h"

#include <algorithm>
#include <string>

#include "tui/beep.h"
#include "tui/colour_scheme.h"
#include "tui/input.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/screen_guard.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {

std::uint8_t MenuMaxRows = 10;

namespace {

constexpr std::uint8_t CloseBlock = 0xFE;  // the close mark's ■
constexpr std::uint8_t ArrowUp = 0x1E;     // ▲
constexpr std::uint8_t ArrowDown = 0x1F;   // ▼
constexpr std::uint8_t FrameSide = 0xBA;   // ║

std::string Cut80(std::string_view s) {
  return std::string(s.substr(0, std::min<std::size_t>(s.size(), 80)));
}

// One showing of a menu: its geometry, the bar and the type-ahead text.
class Menu {
 public:
  Menu(std::string title, std::string footer, MenuItems& items, int count)
      : title_(std::move(title)), footer_(std::move(footer)), items_(items), count_(count) {}

  void Layout(int centreColumn, int topRow) {
    std::size_t longest = 0;
    for (int i = 1; i <= count_; ++i) longest = std::max(longest, Item(i).size());
    if (title_.size() >= footer_.size() && title_.size() >= longest) {
      longest = title_.size();
    } else if (footer_.size() >= longest) {
      longest = footer_.size();
    }
    width_ = std::min(static_cast<int>(longest) + 4, 75);
    // A menu always shows at least one row, whatever a dialog left in MenuMaxRows.
    visible_ = std::max(1, std::min(count_, static_cast<int>(MenuMaxRows)));
    x1_ = (centreColumn == 0 ? 40 : centreColumn) - (width_ + 1) / 2;
    x2_ = x1_ + width_ - 1;
    y1_ = topRow == 0 ? 6 : topRow;
    y2_ = y1_ + visible_ + (footer_.empty() ? 3 : 5);
    itemCol_ = x1_ + 2;
    itemLastCol_ = x1_ + width_ - 3;
    firstRow_ = y1_ + 3;
    lastRow_ = firstRow_ + visible_ - 1;
  }

  void DrawBoxAndTexts() {
    const ColourSchemeEntries& c = ColourScheme;
    DrawMenuBox(x1_, y1_, x2_, y2_, c.MenuFrame, 0, !footer_.empty());
    WriteAt(x1_ + 1, y1_ + 1, width_ - 2, CenterText(title_, width_ - 2, ' '), c.MenuTitle);
    if (!footer_.empty()) {
      WriteAt(x1_ + 1, y2_ - 1, width_ - 2, CenterText(footer_, width_ - 2, ' '), c.MenuFooter);
    }
    Screen.Set(x1_ + 1, y1_, '[', c.MenuFrame);
    Screen.Set(x1_ + 2, y1_, CloseBlock, c.MenuMark);
    Screen.Set(x1_ + 3, y1_, ']', c.MenuFrame);
  }

  void CentreItems() {
    for (int i = 1; i <= count_; ++i) {
      items_[i - 1].SetText(Cut80(CenterText(Item(i), width_ - 4, ' ')));
    }
  }

  // Runs the key loop from `choice`; gives the ending key and leaves the item
  // under the bar in `choice`.
  void Run(std::uint16_t& choice, KeyCode& key, const PickMenuOptions& options) {
    current_ = choice;
    top_ = 1;
    Redraw();
    search_.clear();
    for (;;) {
      // The hidden cursor rests on the bar, for screen readers and braille
      // displays, which follow it.
      SetCursorPos(itemCol_, firstRow_ + current_ - top_);
      key = GetKey();
      if (MousePending) HandleMouse(key);
      const std::uint8_t ch = key & 0xFF;
      if (ExtendedKey || ch < 0x20 || ch > 0x7E) {
        search_.clear();
      } else if (TypeAhead(static_cast<char>(ch))) {
        Redraw();
      }
      switch (key) {
        case KeyDown:
          StepDown();
          break;
        case KeyUp:
          StepUp();
          break;
        case KeyPgUp:
          PageUp();
          break;
        case KeyPgDn:
          PageDown();
          break;
        case KeyHome:
          JumpTo(1);
          break;
        case KeyEnd:
          JumpTo(count_);
          break;
        case KeyEnter:
        case KeyEsc:
          choice = static_cast<std::uint16_t>(current_);
          return;
        default:
          if (options.ActionKey != 0 && options.Action && key == options.ActionKey)
            options.Action(current_);
          break;
      }
    }
  }

 private:
  std::string Item(int i) const { return items_[i - 1].Text(); }

  void WriteItem(int i, int row) {
    WriteAt(itemCol_, row, width_ - 4, Item(i), ColourScheme.MenuItem);
    Screen.Set(x1_ + 1, row, ' ', ColourScheme.MenuItem);
  }

  void SetArrows(int row, bool arrow, std::uint8_t arrowChar) {
    const std::uint8_t ch = arrow ? arrowChar : FrameSide;
    const std::uint8_t attr = arrow ? ColourScheme.MenuMark : ColourScheme.MenuFrame;
    Screen.Set(x1_, row, ch, attr);
    Screen.Set(x2_, row, ch, attr);
  }

  void Highlight(bool on) {
    const int row = firstRow_ + current_ - top_;
    SetAttrArea(itemCol_, row, itemLastCol_, row,
                on ? ColourScheme.MenuBar : ColourScheme.MenuItem);
  }

  void ChooseTop() {
    const int half = visible_ / 2;
    if (current_ < 1 || current_ > count_) {
      current_ = 1;
      top_ = 1;
      return;
    }
    if (current_ >= top_ && current_ <= top_ + visible_ - 1) return;
    if (half >= current_ || count_ <= visible_) {
      top_ = 1;
    } else if (half + current_ - 1 >= count_) {
      top_ = count_ - visible_ + 1;
    } else {
      top_ = current_ - half + 1;
    }
    // The placement above can leave an odd-sized window running past the last
    // item, or a one-row window off the current item; keep the window full and
    // the bar inside it.
    top_ = std::min(top_, std::min(current_, count_ - visible_ + 1));
    top_ = std::max(top_, std::max(1, current_ - visible_ + 1));
  }

  void Redraw() {
    ChooseTop();
    for (int i = top_; i <= top_ + visible_ - 1; ++i) WriteItem(i, firstRow_ + i - top_);
    SetArrows(firstRow_, top_ > 1, ArrowUp);
    SetArrows(lastRow_, top_ + visible_ - 1 < count_, ArrowDown);
    Highlight(true);
  }

  void StepDown() {
    Highlight(false);
    if (current_ < top_ + visible_ - 1) {
      ++current_;
    } else if (current_ < count_) {
      ScrollArea(x1_ + 1, firstRow_, itemLastCol_, lastRow_, ColourScheme.MenuItem, -1);
      ++current_;
      ++top_;
      WriteItem(top_ + visible_ - 1, lastRow_);
      if (top_ > 1) SetArrows(firstRow_, true, ArrowUp);
      if (top_ + visible_ - 1 == count_) SetArrows(lastRow_, false, ArrowDown);
    } else {
      ErrorBeep();
    }
    Highlight(true);
  }

  void StepUp() {
    Highlight(false);
    if (current_ > top_) {
      --current_;
    } else if (current_ > 1) {
      ScrollArea(x1_ + 1, firstRow_, itemLastCol_, lastRow_, ColourScheme.MenuItem, 1);
      --current_;
      --top_;
      WriteItem(top_, firstRow_);
      if (top_ + visible_ - 1 < count_) SetArrows(lastRow_, true, ArrowDown);
      if (top_ == 1) SetArrows(firstRow_, false, ArrowUp);
    } else {
      ErrorBeep();
    }
    Highlight(true);
  }

  void PageUp() {
    if (current_ - visible_ > 0) {
      current_ -= visible_;
      Redraw();
    } else {
      JumpTo(1);
    }
  }

  void PageDown() {
    if (current_ + visible_ <= count_) {
      current_ += visible_;
      Redraw();
    } else {
      JumpTo(count_);
    }
  }

  void JumpTo(int item) {
    if (current_ == item) {
      ErrorBeep();
      return;
    }
    current_ = item;
    Redraw();
  }

  // Looks for the typed beginning from the current item on; true on a match.
  bool TypeAhead(char ch) {
    if (search_.empty() && ch == ' ') return false;
    if (search_.size() < 80) search_ += UpperCase(std::string(1, ch));
    for (int n = 0; n < count_; ++n) {
      const int i = (current_ - 1 + n) % count_ + 1;
      if (UpperCase(Trim(Item(i))).starts_with(search_)) {
        current_ = i;
        return true;
      }
    }
    return false;
  }

  // A notch of the wheel over the box moves the list and the bar with it by
  // three items, or by a page where fewer rows show; at an end it stops.
  void Wheel(int notches) {
    const int step = std::min(3, visible_) * notches;
    const int item = std::clamp(current_ + step, 1, count_);
    const int top = std::clamp(top_ + step, 1, std::max(1, count_ - visible_ + 1));
    if (item == current_ && top == top_) return;
    current_ = item;
    top_ = top;
    Redraw();
  }

  bool OnFrame(int col) const { return col == x1_ || col == x2_; }

  void HandleMouse(KeyCode& key) {
    const MouseEventRecord e = MouseEvent;
    MousePending = false;
    if (e.Wheel != 0) {
      if (e.Col >= x1_ && e.Col <= x2_ && e.Row >= y1_ && e.Row <= y2_) Wheel(e.Wheel);
    } else if (e.LeftClick && OnFrame(e.Col) && e.Row == lastRow_) {
      StepDown();
    } else if (e.LeftClick && OnFrame(e.Col) && e.Row == firstRow_) {
      StepUp();
    } else if (e.RightClick && OnFrame(e.Col) && e.Row == lastRow_) {
      PageDown();
    } else if (e.RightClick && OnFrame(e.Col) && e.Row == firstRow_) {
      PageUp();
    } else if (e.LeftClick && e.Col >= itemCol_ && e.Col <= itemLastCol_ && e.Row >= firstRow_ &&
               e.Row <= lastRow_) {
      const int item = e.Row - firstRow_ + top_;
      if (item == current_) {
        key = KeyEnter;
        ExtendedKey = false;
      } else {
        current_ = item;
        Redraw();
      }
    } else if ((e.LeftClick || e.RightClick) && e.Col == x1_ + 2 && e.Row == y1_) {
      key = KeyEsc;
      ExtendedKey = false;
    }
  }

  std::string title_, footer_;
  MenuItems& items_;
  int count_;
  int width_ = 0, visible_ = 0;
  int x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
  int itemCol_ = 0, itemLastCol_ = 0, firstRow_ = 0, lastRow_ = 0;
  int current_ = 1, top_ = 1;
  std::string search_;
};

}  // namespace

KeyCode PickMenu(MenuItems& items, int count, std::uint16_t& choice,
                 const PickMenuOptions& options) {
  const ScreenGuard guard;
  KeyCode key = 0;
  if (options.FieldMode && choice != 0) {
    key = GetKey();
    if (key == KeyMouse && MousePending && (MouseEvent.LeftClick || MouseEvent.RightClick) &&
        (Screen.Attr(MouseEvent.Col, MouseEvent.Row) & BlinkAttribute) != 0) {
      MousePending = false;
      key = KeyEnter;
      ExtendedKey = false;
    }
    if (key != KeyEnter) return key;
  }
  // Never read past the caller's array, whatever count it passes; the
  // choice counts up to 65,535 items.
  count = std::min({count, static_cast<int>(items.size()), PickMenuMaxItems});
  if (count < 1) return KeyEsc;
  Menu menu(Cut80(options.Title), Cut80(options.Footer), items, count);
  menu.Layout(options.CentreColumn, options.TopRow);
  menu.DrawBoxAndTexts();
  if (options.CentreItems) menu.CentreItems();
  menu.Run(choice, key, options);
  return key;
}

bool AskYesNo(std::string_view prompt, bool defaultYes) {
  MenuItems items;
  if (!Reserve(items, 2)) {
    ShowMessage("Not enough memory for Check Menu!");
    return defaultYes;
  }
  items[0].SetText("Yes");
  items[1].SetText("No");
  std::uint16_t choice = defaultYes ? 1 : 2;
  const KeyCode key = PickMenu(items, 2, choice,
                               {.Title = prompt,
                                .Footer = "\x18 or \x19 to Select",
                                .CentreItems = true,
                                .CentreColumn = 40,
                                .TopRow = 6});
  return key == KeyEnter ? choice == 1 : defaultYes;
}

}  // namespace festra
