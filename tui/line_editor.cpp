#include "tui/line_editor.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "tui/beep.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "util/strings.h"

namespace festra {

namespace {

std::string Cut80(std::string s) {
  if (s.size() > 80) s.resize(80);
  return s;
}

FieldType TypeOf(const FieldValue& value) {
  switch (value.index()) {
    case 0:
      return FieldUInt8;
    case 1:
      return FieldInt8;
    case 2:
      return FieldInt32;
    default:
      return FieldText;
  }
}

std::string ValueText(const FieldValue& value) {
  return std::visit(
      [](auto* v) -> std::string {
        using T = std::remove_pointer_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return Cut80(*v);
        } else {
          return std::to_string(static_cast<long long>(*v));
        }
      },
      value);
}

// The trimmed text as a decimal number, held to the variable's range; 0 when
// it is no number at all.
template <class T>
T ParseNumber(const std::string& text) {
  const std::string t = Trim(text);
  long long n = 0;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  auto [end, error] = std::from_chars(first, last, n);
  if (t.empty() || end != last) return 0;
  if (error == std::errc::result_out_of_range) {
    n = t[0] == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  } else if (error != std::errc{}) {
    return 0;
  }
  const long long lo = std::numeric_limits<T>::min();
  const long long hi = std::numeric_limits<T>::max();
  return static_cast<T>(std::clamp(n, lo, hi));
}

void StoreText(const FieldValue& value, const std::string& text) {
  std::visit(
      [&text](auto* v) {
        using T = std::remove_pointer_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *v = Trim(text);
        } else {
          *v = ParseNumber<T>(text);
        }
      },
      value);
}

bool Accepts(FieldType type, std::uint8_t ch) {
  switch (type) {
    case FieldUInt8:
      return ch == ' ' || (ch >= '0' && ch <= '9');
    case FieldInt8:
    case FieldInt32:
      return ch == ' ' || ch == '-' || (ch >= '0' && ch <= '9');
    case FieldText:
      return true;
  }
  return false;
}

// One edit: the field's cells on the screen are the text being edited.
class Field {
 public:
  Field(int col, int row, int width, std::uint8_t attr)
      : col_(col), row_(row), width_(width), attr_(attr) {}

  void Show(const std::string& text) {
    for (int i = 1; i <= width_; ++i) {
      const std::uint8_t ch = i <= static_cast<int>(text.size()) ? text[i - 1] : ' ';
      Screen.Set(Cell(i), row_, ch, attr_);
    }
    // Every edit keeps the text inside the field.
    len_ = std::min(static_cast<int>(text.size()), width_);
  }

  KeyCode Run(FieldType type, bool forceUpper, const ByteSet& exitScans, const ByteSet& exitChars) {
    for (;;) {
      SetCursorPos(Cell(pos_), row_);
      KeyCode key = GetKey();
      if (MousePending) key = MouseRule();
      const std::uint8_t scan = key >> 8;
      const std::uint8_t ch = key & 0xFF;
      switch (key) {
        case KeyLeft:
          if (pos_ > 1) {
            --pos_;
          } else {
            ErrorBeep();
          }
          break;
        case KeyRight:
          if (pos_ < width_) {
            ++pos_;
            if (pos_ > len_ + 1 && insert_) SetInsert(false);
          } else {
            ErrorBeep();
          }
          break;
        case KeyHome:
          pos_ = 1;
          break;
        case KeyEnd:
          pos_ = len_ < width_ ? len_ + 1 : len_;
          break;
        case KeyIns:
          SetInsert(!insert_);
          break;
        case KeyDel:
          ShiftLeft(pos_ + 1);
          if (len_ > 1 && pos_ <= len_) --len_;
          break;
        case KeyBackspace:
          if (pos_ > 1) {
            ShiftLeft(pos_);
            if (pos_ <= len_ + 1) --len_;
            --pos_;
          } else {
            ErrorBeep();
          }
          break;
        case KeyEnter:
        case KeyCtrlEnter:
        case KeyClickedOut:
        case KeyEsc:
          return key;
        case KeyMouse:
          MousePending = false;
          break;
        default:
          if (ExtendedKey && exitScans.Has(scan)) return key;
          if (!ExtendedKey && exitChars.Has(ch)) return key;
          if (scan == 0) Type(type, forceUpper, ch);
          break;
      }
      first_ = false;
    }
  }

  // The text the cells hold.
  std::string Text() const {
    std::string text;
    for (int i = 1; i <= len_ && i <= 80; ++i)
      text.push_back(static_cast<char>(Screen.Char(Cell(i), row_)));
    return text;
  }

  void EndInsert() {
    if (insert_) SetCursorShape(false);
  }

 private:
  int Cell(int i) const { return col_ + i - 1; }

  void SetInsert(bool on) {
    insert_ = on;
    SetCursorShape(on);
  }

  // Cells from..width move one to the left; the last becomes a blank.
  void ShiftLeft(int from) {
    for (int i = from; i <= width_; ++i) {
      Screen.Set(Cell(i - 1), row_, Screen.Char(Cell(i), row_), Screen.Attr(Cell(i), row_));
    }
    Screen.Set(Cell(width_), row_, ' ', attr_);
  }

  void Type(FieldType type, bool forceUpper, std::uint8_t ch) {
    if (width_ < 1 || !Accepts(type, ch)) {
      ErrorBeep();
      return;
    }
    if (first_) {
      for (int i = 1; i <= width_; ++i) Screen.Set(Cell(i), row_, ' ', attr_);
      len_ = 1;
      pos_ = 1;
    }
    if (forceUpper && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
    if (insert_) {
      if (len_ >= width_) {
        ErrorBeep();
        return;
      }
      for (int i = width_ - 1; i >= pos_; --i) {
        Screen.Set(Cell(i + 1), row_, Screen.Char(Cell(i), row_), Screen.Attr(Cell(i), row_));
      }
      Screen.Set(Cell(pos_), row_, ch, attr_);
      if (pos_ < width_) ++pos_;
      ++len_;
    } else {
      Screen.Set(Cell(pos_), row_, ch, attr_);
      if (pos_ < width_) ++pos_;
      if (pos_ == width_) {
        len_ = width_;
      } else if (pos_ > len_) {
        len_ = pos_ - 1;
      }
    }
  }

  // A click in the field (or on the cell after it) places the cursor; a click
  // elsewhere ends the edit and is left for the caller.
  KeyCode MouseRule() {
    const MouseEventRecord& e = MouseEvent;
    if (!e.LeftClick && !e.RightClick) return KeyMouse;
    if (e.Row != row_ || e.Col < col_ || e.Col > col_ + width_) return KeyClickedOut;
    MousePending = false;
    if (e.Col == col_) return KeyHome;
    const int pos = e.Col - col_ + 1;
    // A full field has no cell after its text: the cell after the field is its end.
    if (e.Col > col_ + len_ || pos > width_) return KeyEnd;
    pos_ = pos;
    return KeyMouse;
  }

  int col_, row_, width_;
  std::uint8_t attr_;
  int len_ = 0;
  int pos_ = 1;
  bool insert_ = false;
  bool first_ = true;
};

}  // namespace

KeyCode EditField(FieldValue value, const EditFieldOptions& options) {
  SetCursorShape(false);
  // The field never reaches the last column.
  const int width = std::max(0, std::min({options.Width, ScreenCols, ScreenCols - options.Col}));

  const std::string start = ValueText(value);
  Field field(options.Col, options.Row, width, options.Attr);
  field.Show(start);
  const KeyCode key =
      field.Run(TypeOf(value), options.ForceUpper, options.ExitScans, options.ExitChars);

  std::string text = start;
  if (key != KeyEsc) {
    text = field.Text();
    // A value longer than the field keeps its unseen tail while the user has
    // changed nothing of what the field shows.
    if (start.size() > static_cast<std::size_t>(width) && text == start.substr(0, width)) {
      text = start;
    }
  }
  field.EndInsert();
  HideCursor();
  StoreText(value, text);
  return key;
}

}  // namespace festra
