#include "tui/bbs_screen.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace festra {

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t EndOfText = 0x1A;  // Ctrl+Z
constexpr std::uint8_t FormFeed = 0x0C;   // clears the screen of an ASCII display file
constexpr std::uint8_t Blank = ' ';
constexpr std::uint8_t StartAttr = 0x07;
constexpr std::size_t RowBytes = 2 * ScreenCols;

// ANSI numbers its colours red = 1, blue = 4; the PC's attributes blue = 1,
// red = 4.
constexpr std::array<std::uint8_t, 8> PcColour = {0, 4, 2, 6, 1, 5, 3, 7};

bool SameLetters(std::span<const std::uint8_t> bytes, std::size_t i, std::string_view code,
                 bool anyCase) {
  if (bytes.size() - i < code.size()) return false;
  for (std::size_t k = 0; k < code.size(); ++k) {
    std::uint8_t b = bytes[i + k];
    if (anyCase && b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
    if (b != static_cast<std::uint8_t>(code[k])) return false;
  }
  return true;
}

int HexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two hex digits at `i`, as a PC attribute byte; -1 when they are not.
int HexPair(std::span<const std::uint8_t> bytes, std::size_t i) {
  if (bytes.size() - i < 2) return -1;
  const int hi = HexDigit(bytes[i]), lo = HexDigit(bytes[i + 1]);
  return hi < 0 || lo < 0 ? -1 : hi << 4 | lo;
}

// The packages' codes that only do something (pause, wait, beep, stop the
// pausing): they show nothing. Wildcat's and PCBoard's in capitals (either
// case is read), Renegade's as they are written.
constexpr std::array<std::string_view, 1> WildcatQuiet = {"@PAUSE@"};
constexpr std::array<std::string_view, 9> PcboardQuiet = {
    "@BEEP@", "@MORE@", "@PAUSE@", "@WAIT@", "@POFF@", "@PON@", "@QOFF@", "@QON@", "@HANGUP@"};
constexpr std::array<std::string_view, 4> RenegadeQuiet = {"%PA", "%PO", "%AO", "%DE"};

class BbsTerminal {
 public:
  explicit BbsTerminal(const BbsScreenStyle& style) : style_(style) { ClearScreen(); }

  // Feeds bytes from `i`; gives how many it took.
  std::size_t Step(std::span<const std::uint8_t> bytes, std::size_t i) {
    if (!style_.ClearCode.empty() && SameLetters(bytes, i, style_.ClearCode, false)) {
      ClearScreen();
      return style_.ClearCode.size();
    }
    if (const std::size_t n = PackageCode(bytes, i)) return n;
    const std::uint8_t c = bytes[i];
    if (style_.Ansi && c == Esc && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      return Sequence(bytes, i);
    }
    switch (c) {
      case '\r':
        col_ = 1;
        break;
      case '\n':
        ++row_;
        break;
      case '\b':
        if (col_ > 1) --col_;
        break;
      case '\t':
        col_ = std::min(ScreenCols, (col_ - 1) / 8 * 8 + 9);
        break;
      case 0x07:  // the bell rings and shows nothing
        break;
      case FormFeed:
        ClearScreen();
        break;
      default:
        Put(c);
        break;
    }
    return 1;
  }

  BbsPicture Finish() {
    BbsPicture picture;
    picture.Rows = std::max(ScreenRows, lastRow_);
    Ensure(picture.Rows);
    cells_.resize(static_cast<std::size_t>(picture.Rows) * RowBytes);
    picture.Cells = std::move(cells_);
    picture.Cut = cut_;
    return picture;
  }

 private:
  // The package's code at `i`: the bytes it takes, 0 when there is none.
  std::size_t PackageCode(std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::uint8_t c = bytes[i];
    switch (style_.Codes) {
      case BbsCodes::None:
        return 0;
      case BbsCodes::Wildcat:
        if (c != '@') return 0;
        if (const int v = HexPair(bytes, i + 1);
            v >= 0 && bytes.size() - i > 3 && bytes[i + 3] == '@') {
          Colour(static_cast<std::uint8_t>(v));
          return 4;
        }
        return Quiet(bytes, i, WildcatQuiet, true);
      case BbsCodes::Pcboard:
        if (c != '@') return 0;
        if (bytes.size() - i > 1 && (bytes[i + 1] == 'X' || bytes[i + 1] == 'x')) {
          if (const int v = HexPair(bytes, i + 2); v >= 0) {
            // @X00 keeps the colour of the moment, @XFF gives it back.
            if (v == 0x00) {
              saved_ = {fg_, bg_, bold_, blink_};
            } else if (v == 0xFF) {
              if (style_.Ansi) std::tie(fg_, bg_, bold_, blink_) = saved_;
            } else {
              Colour(static_cast<std::uint8_t>(v));
            }
            return 4;
          }
        }
        if (SameLetters(bytes, i, "@CLS@", true)) {
          ClearScreen();
          return 5;
        }
        if (SameLetters(bytes, i, "@DELAY:", true)) {
          std::size_t k = i + 7;
          while (k < bytes.size() && bytes[k] >= '0' && bytes[k] <= '9' && k < i + 10) ++k;
          if (k > i + 7 && k < bytes.size() && bytes[k] == '@') return k - i + 1;
          return 0;
        }
        return Quiet(bytes, i, PcboardQuiet, true);
      case BbsCodes::Renegade:
        if (c == '|' && bytes.size() - i > 2 && bytes[i + 1] >= '0' && bytes[i + 1] <= '9' &&
            bytes[i + 2] >= '0' && bytes[i + 2] <= '9') {
          const int v = (bytes[i + 1] - '0') * 10 + (bytes[i + 2] - '0');
          if (v > 23) return 0;
          if (style_.Ansi) {
            if (v < 16) {
              fg_ = static_cast<std::uint8_t>(v & 7);
              bold_ = (v & 8) != 0;
            } else {
              bg_ = static_cast<std::uint8_t>(v - 16);
            }
            reverse_ = conceal_ = false;
          }
          return 3;
        }
        if (c != '%') return 0;
        if (SameLetters(bytes, i, "%LF", false)) {
          col_ = 1;
          ++row_;
          return 3;
        }
        return Quiet(bytes, i, RenegadeQuiet, false);
    }
    return 0;
  }

  template <std::size_t N>
  static std::size_t Quiet(std::span<const std::uint8_t> bytes, std::size_t i,
                           const std::array<std::string_view, N>& codes, bool anyCase) {
    for (const std::string_view code : codes) {
      if (SameLetters(bytes, i, code, anyCase)) return code.size();
    }
    return 0;
  }

  // A PC attribute byte from a package's colour code (bit 7 blinks). A
  // caller without ANSI sees no colours: the code only goes.
  void Colour(std::uint8_t attr) {
    if (!style_.Ansi) return;
    fg_ = attr & 7;
    bold_ = (attr & 0x08) != 0;
    bg_ = (attr >> 4) & 7;
    blink_ = (attr & 0x80) != 0;
    reverse_ = conceal_ = false;
  }

  std::uint8_t Attr() const {
    std::uint8_t fg = fg_, bg = bg_;
    if (reverse_) std::swap(fg, bg);
    if (conceal_) fg = bg;
    return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | bg << 4 | (bold_ ? 0x08 : 0) | fg);
  }

  // The first row of the caller's screen: the page's last 25 rows that hold
  // text. The cursor's moves work on it.
  int Top() const { return std::max(1, lastRow_ - (ScreenRows - 1)); }

  // Makes the page at least `rows` long; false past its greatest length.
  bool Ensure(int rows) {
    if (rows > BbsPictureMaxRows) {
      cut_ = true;
      return false;
    }
    const std::size_t want = static_cast<std::size_t>(rows) * RowBytes;
    while (cells_.size() < want) {
      cells_.push_back(Blank);
      cells_.push_back(fill_);
    }
    return true;
  }

  void Touch(int row) { lastRow_ = std::max(lastRow_, row); }

  void Set(int col, int row, std::uint8_t c, std::uint8_t attr) {
    const std::size_t at = BbsPicture::Offset(col, row);
    cells_[at] = c;
    cells_[at + 1] = attr;
  }

  void Put(std::uint8_t c) {
    if (!Ensure(row_)) return;
    Set(col_, row_, c, Attr());
    Touch(row_);
    // ANSI.SYS moves on to the next line as soon as column 80 is written.
    if (col_ < ScreenCols) {
      ++col_;
    } else if (wrap_) {
      col_ = 1;
      ++row_;
    }
  }

  void Clear(int x1, int y1, int x2, int y2, std::uint8_t attr) {
    y2 = std::min(y2, BbsPictureMaxRows);
    if (y1 > y2 || !Ensure(y2)) return;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) Set(x, y, Blank, attr);
    }
  }

  // The caller's screen is blank again: what was on it is gone.
  void ClearScreen() {
    fill_ = Attr();
    cells_.clear();
    lastRow_ = 0;
    Ensure(ScreenRows);
    col_ = row_ = 1;
  }

  // ESC [ parameters final: gives the bytes taken. An unfinished sequence at
  // the end of the text is dropped.
  std::size_t Sequence(std::span<const std::uint8_t> bytes, std::size_t start) {
    std::size_t i = start + 2;
    std::vector<int> params;
    int value = -1;  // -1: none given
    bool priv = false;
    for (; i < bytes.size(); ++i) {
      const std::uint8_t c = bytes[i];
      if (c >= '0' && c <= '9') {
        value = std::min(9999, (value < 0 ? 0 : value) * 10 + (c - '0'));
      } else if (c == ';') {
        params.push_back(value);
        value = -1;
      } else if (c == '?' || c == '=') {
        priv = true;
      } else if (c >= 0x40 && c <= 0x7E) {
        params.push_back(value);
        Obey(c, params, priv);
        return i - start + 1;
      } else if (c < 0x20 || c > 0x7E) {
        // Not a sequence after all: ESC [ and what came are dropped.
        return i - start;
      }
    }
    return bytes.size() - start;
  }

  static int Param(const std::vector<int>& p, std::size_t n, int fallback) {
    return n < p.size() && p[n] > 0 ? p[n] : fallback;
  }

  void Obey(std::uint8_t final, const std::vector<int>& p, bool priv) {
    const int top = Top(), bottom = Top() + ScreenRows - 1;
    switch (final) {
      case 'H':
      case 'f':
        row_ = top + std::clamp(Param(p, 0, 1), 1, ScreenRows) - 1;
        col_ = std::clamp(Param(p, 1, 1), 1, ScreenCols);
        break;
      case 'A':
        row_ = std::max(top, row_ - Param(p, 0, 1));
        break;
      case 'B':
        // Down stops at the screen's last row; from below it, it stays.
        row_ = std::max(row_, std::min(bottom, row_ + Param(p, 0, 1)));
        break;
      case 'C':
        col_ = std::min(ScreenCols, col_ + Param(p, 0, 1));
        break;
      case 'D':
        col_ = std::max(1, col_ - Param(p, 0, 1));
        break;
      case 's':
        savedCol_ = col_;
        savedRow_ = row_ - top;  // on the caller's screen, which may scroll
        break;
      case 'u':
        col_ = savedCol_;
        row_ = std::max(1, top + savedRow_);
        break;
      case 'J':
        EraseDisplay(p.empty() || p[0] < 0 ? 0 : p[0]);
        break;
      case 'K':
        EraseLine(p.empty() || p[0] < 0 ? 0 : p[0]);
        break;
      case 'm':
        for (const int v : p) Sgr(v < 0 ? 0 : v);
        break;
      case 'h':
      case 'l':
        if (priv && Param(p, 0, 0) == 7) wrap_ = final == 'h';
        break;
      default:
        break;  // other sequences change nothing on the screen
    }
  }

  void EraseDisplay(int how) {
    const int top = Top(), bottom = Top() + ScreenRows - 1;
    if (how == 2) {
      ClearScreen();  // ANSI.SYS also puts the cursor at the top left
    } else if (how == 1) {
      Clear(1, top, ScreenCols, std::min(row_, bottom + 1) - 1, Attr());
      if (row_ <= bottom) Clear(1, row_, col_, row_, Attr());
    } else if (row_ <= bottom) {
      Clear(col_, row_, ScreenCols, row_, Attr());
      Clear(1, row_ + 1, ScreenCols, bottom, Attr());
    }
  }

  void EraseLine(int how) {
    const int from = how == 0 ? col_ : 1;
    const int to = how == 1 ? col_ : ScreenCols;
    if (row_ > Top() + ScreenRows - 1 && Attr() == fill_) return;  // nothing to see there
    Clear(from, row_, to, row_, Attr());
    if (row_ <= BbsPictureMaxRows) Touch(row_);
  }

  void Sgr(int v) {
    if (v == 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = blink_ = reverse_ = conceal_ = false;
    } else if (v == 1) {
      bold_ = true;
    } else if (v == 22) {
      bold_ = false;
    } else if (v == 5 || v == 6) {
      blink_ = true;
    } else if (v == 25) {
      blink_ = false;
    } else if (v == 7) {
      reverse_ = true;
    } else if (v == 27) {
      reverse_ = false;
    } else if (v == 8) {
      conceal_ = true;
    } else if (v == 28) {
      conceal_ = false;
    } else if (v >= 30 && v <= 37) {
      fg_ = PcColour[static_cast<std::size_t>(v - 30)];
    } else if (v == 39) {
      fg_ = 7;
    } else if (v >= 40 && v <= 47) {
      bg_ = PcColour[static_cast<std::size_t>(v - 40)];
    } else if (v == 49) {
      bg_ = 0;
    }
  }

  const BbsScreenStyle& style_;
  std::vector<std::uint8_t> cells_;
  int lastRow_ = 0;  // the last row that holds text
  bool cut_ = false;
  std::uint8_t fill_ = StartAttr;  // the colour of the last clear, for new rows
  int col_ = 1, row_ = 1;          // row_ may run past the text; nothing is drawn there
  int savedCol_ = 1, savedRow_ = 0;
  std::uint8_t fg_ = 7, bg_ = 0;  // PC colour numbers
  bool bold_ = false, blink_ = false, reverse_ = false, conceal_ = false;
  std::tuple<std::uint8_t, std::uint8_t, bool, bool> saved_{7, 0, false, false};
  bool wrap_ = true;
};

}  // namespace

BbsPicture DrawBbsPicture(std::span<const std::uint8_t> bytes, const BbsScreenStyle& style) {
  BbsTerminal terminal(style);
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != EndOfText) i += terminal.Step(bytes, i);
  return terminal.Finish();
}

void ShowBbsPicture(const BbsPicture& picture, int firstRow, ScreenBuffer& out) {
  for (int row = 1; row <= ScreenRows; ++row) {
    const int from = firstRow + row - 1;
    for (int col = 1; col <= ScreenCols; ++col) {
      if (from >= 1 && from <= picture.Rows) {
        out.Set(col, row, picture.Char(col, from), picture.Attr(col, from));
      } else {
        out.Set(col, row, Blank, StartAttr);
      }
    }
  }
}

void DrawBbsScreen(std::span<const std::uint8_t> bytes, const BbsScreenStyle& style,
                   ScreenBuffer& out) {
  ShowBbsPicture(DrawBbsPicture(bytes, style), 1, out);
}

}  // namespace festra
