#include "tui/bbs_screen.h"

#include <algorithm>
#include <array>
#include <vector>

namespace festra {

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t EndOfText = 0x1A;  // Ctrl+Z
constexpr std::uint8_t Blank = ' ';
constexpr std::uint8_t StartAttr = 0x07;

// ANSI numbers its colours red = 1, blue = 4; the PC's attributes blue = 1,
// red = 4.
constexpr std::array<std::uint8_t, 8> PcColour = {0, 4, 2, 6, 1, 5, 3, 7};

class BbsTerminal {
 public:
  BbsTerminal(const BbsScreenStyle& style, ScreenBuffer& out) : style_(style), out_(out) {
    Clear(1, 1, ScreenCols, ScreenRows, StartAttr);
  }

  // Feeds bytes from `i`; gives how many it took.
  std::size_t Step(std::span<const std::uint8_t> bytes, std::size_t i) {
    if (!style_.ClearCode.empty() && Starts(bytes, i, style_.ClearCode)) {
      ClearScreen();
      return style_.ClearCode.size();
    }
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
      default:
        Put(c);
        break;
    }
    return 1;
  }

 private:
  static bool Starts(std::span<const std::uint8_t> bytes, std::size_t i, std::string_view code) {
    if (bytes.size() - i < code.size()) return false;
    return std::equal(code.begin(), code.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  }

  std::uint8_t Attr() const {
    std::uint8_t fg = PcColour[fg_], bg = PcColour[bg_];
    if (reverse_) std::swap(fg, bg);
    if (conceal_) fg = bg;
    return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | bg << 4 | (bold_ ? 0x08 : 0) | fg);
  }

  void Put(std::uint8_t c) {
    if (row_ > ScreenRows) return;  // below the screen: cut
    out_.Set(col_, row_, c, Attr());
    // ANSI.SYS moves on to the next line as soon as column 80 is written.
    if (col_ < ScreenCols) {
      ++col_;
    } else if (wrap_) {
      col_ = 1;
      ++row_;
    }
  }

  void Clear(int x1, int y1, int x2, int y2, std::uint8_t attr) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) out_.Set(x, y, Blank, attr);
    }
  }

  void ClearScreen() {
    Clear(1, 1, ScreenCols, ScreenRows, Attr());
    col_ = row_ = 1;
  }

  // The cursor's row on the screen, for the sequences that work on it.
  int ScreenRow() const { return std::min(row_, ScreenRows); }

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
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::clamp(Param(p, 0, 1), 1, ScreenRows);
        col_ = std::clamp(Param(p, 1, 1), 1, ScreenCols);
        break;
      case 'A':
        row_ = std::max(1, ScreenRow() - Param(p, 0, 1));
        break;
      case 'B':
        row_ = std::min(ScreenRows, row_ + Param(p, 0, 1));
        break;
      case 'C':
        col_ = std::min(ScreenCols, col_ + Param(p, 0, 1));
        break;
      case 'D':
        col_ = std::max(1, col_ - Param(p, 0, 1));
        break;
      case 's':
        savedCol_ = col_;
        savedRow_ = row_;
        break;
      case 'u':
        col_ = savedCol_;
        row_ = savedRow_;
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
    if (how == 2) {
      ClearScreen();  // ANSI.SYS also puts the cursor at the top left
    } else if (how == 1) {
      Clear(1, 1, ScreenCols, ScreenRow() - 1, Attr());
      Clear(1, ScreenRow(), std::min(col_, ScreenCols), ScreenRow(), Attr());
    } else if (row_ <= ScreenRows) {
      Clear(col_, row_, ScreenCols, row_, Attr());
      Clear(1, row_ + 1, ScreenCols, ScreenRows, Attr());
    }
  }

  void EraseLine(int how) {
    if (row_ > ScreenRows) return;
    const int from = how == 0 ? col_ : 1;
    const int to = how == 1 ? col_ : ScreenCols;
    Clear(from, row_, to, row_, Attr());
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
      fg_ = static_cast<std::uint8_t>(v - 30);
    } else if (v == 39) {
      fg_ = 7;
    } else if (v >= 40 && v <= 47) {
      bg_ = static_cast<std::uint8_t>(v - 40);
    } else if (v == 49) {
      bg_ = 0;
    }
  }

  const BbsScreenStyle& style_;
  ScreenBuffer& out_;
  int col_ = 1, row_ = 1;  // row_ may run past the screen; nothing is drawn there
  int savedCol_ = 1, savedRow_ = 1;
  std::uint8_t fg_ = 7, bg_ = 0;  // ANSI colour numbers
  bool bold_ = false, blink_ = false, reverse_ = false, conceal_ = false;
  bool wrap_ = true;
};

}  // namespace

void DrawBbsScreen(std::span<const std::uint8_t> bytes, const BbsScreenStyle& style,
                   ScreenBuffer& out) {
  BbsTerminal terminal(style, out);
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != EndOfText) i += terminal.Step(bytes, i);
}

}  // namespace festra
