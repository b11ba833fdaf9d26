#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/cp437.h"

namespace festra {
namespace {

// Just enough of a terminal to replay the renderer's output: UTF-8 glyphs,
// CUP, CUF, CR, LF, SGR colours and blink, clear, cursor visibility and shape.
struct MiniTerminal {
  ScreenBuffer cells;
  int col = 1, row = 1;
  int attr = -1;  // -1: the terminal's default colours
  bool cursorVisible = true;
  int shape = 0;

  static int CgaOf(int ansi) {
    static const int cga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return cga[ansi];
  }

  void Sgr(const std::vector<int>& params) {
    for (int p : params.empty() ? std::vector<int>{0} : params) {
      int a = attr < 0 ? 0 : attr;
      if (p == 0) {
        attr = -1;
        continue;
      }
      if (p >= 30 && p <= 37)
        a = (a & 0xF0) | CgaOf(p - 30);
      else if (p >= 90 && p <= 97)
        a = (a & 0xF0) | 8 | CgaOf(p - 90);
      else if (p >= 40 && p <= 47)
        a = (a & 0x8F) | CgaOf(p - 40) << 4;
      else if (p == 5)
        a |= 0x80;
      else if (p == 25)
        a &= 0x7F;
      else
        ADD_FAILURE() << "unexpected SGR " << p;
      attr = a;
    }
  }

  void Put(char32_t cp) {
    if (col > ScreenCols || row > ScreenRows) {
      ADD_FAILURE() << "glyph written outside the screen at " << col << "," << row;
      return;
    }
    if (attr < 0) ADD_FAILURE() << "glyph written in the default colours at " << col << "," << row;
    const auto byte = UnicodeToCp437(cp);
    if (!byte) ADD_FAILURE() << "not a code page 437 glyph: " << static_cast<int>(cp);
    cells.Set(col, row, byte.value_or('?'), static_cast<std::uint8_t>(attr));
    ++col;
  }

  void Feed(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[');
        std::size_t j = i + 2;
        std::string params;
        while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7E)) params += s[j++];
        ASSERT_LT(j, s.size());
        const char final = s[j];
        i = j + 1;
        std::vector<int> n;
        if (!params.empty() && params[0] != '?') {
          int v = 0;
          for (char c : params) {
            if (c == ';') {
              n.push_back(v);
              v = 0;
            } else if (c >= '0' && c <= '9') {
              v = v * 10 + (c - '0');
            }
          }
          n.push_back(v);
        }
        if (final == 'H') {
          row = n.size() > 0 && n[0] ? n[0] : 1;
          col = n.size() > 1 && n[1] ? n[1] : 1;
        } else if (final == 'C') {
          col += n.empty() ? 1 : n[0];
        } else if (final == 'm') {
          Sgr(n);
        } else if (final == 'J') {
          for (int r = 1; r <= ScreenRows; ++r)
            for (int c = 1; c <= ScreenCols; ++c) cells.Set(c, r, 0xEE, 0xEE);  // "cleared"
        } else if (final == 'h' && params == "?25") {
          cursorVisible = true;
        } else if (final == 'l' && params == "?25") {
          cursorVisible = false;
        } else if (final == 'q') {
          shape = n.empty() ? 0 : n[0];
        } else {
          ADD_FAILURE() << "unexpected sequence " << params << final;
        }
        continue;
      }
      if (b == '\r') {
        col = 1;
        ++i;
        continue;
      }
      if (b == '\n') {
        ++row;
        ++i;
        continue;
      }
      ASSERT_GE(b, 0x20) << "control byte in the output";
      std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t cp = len == 1 ? b : b & (0x7F >> len);
      for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (s[i + k] & 0x3F);
      i += len;
      Put(cp);
    }
  }
};

ScreenBuffer Background() {
  ScreenBuffer s;
  for (int r = 1; r <= ScreenRows; ++r)
    for (int c = 1; c <= ScreenCols; ++c) s.Set(c, r, 0xB0, 0x07);
  return s;
}

// The hidden cursor rests on (1, 1): every frame that moves it ends there again.
const CursorState Hidden{};
constexpr const char* Rest = "\033[1;1H";

TEST(Renderer, ReplayedOutputGivesEveryFrame) {
  // Random changes to random frames: what the terminal ends up showing is the frame.
  std::mt19937 rng(7);
  Renderer r;
  MiniTerminal t;
  ScreenBuffer s = Background();
  for (int frame = 0; frame < 60; ++frame) {
    const int changes = frame % 10 == 0 ? 2000 : static_cast<int>(rng() % 40);
    for (int k = 0; k < changes; ++k) {
      const int col = 1 + rng() % ScreenCols, row = 1 + rng() % ScreenRows;
      const int len = 1 + rng() % 6;
      const auto ch = static_cast<std::uint8_t>(rng());
      const auto attr = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : 0x07);
      for (int c = col; c < col + len && c <= ScreenCols; ++c) s.Set(c, row, ch, attr);
    }
    if (frame == 30) r.Invalidate();
    t.Feed(r.Render(s, Hidden));
    for (int row = 1; row <= ScreenRows; ++row)
      for (int col = 1; col <= ScreenCols; ++col) {
        ASSERT_EQ(t.cells.Char(col, row), s.Char(col, row) == 0 ? 0x20 : s.Char(col, row))
            << "frame " << frame << " at " << col << "," << row;
        ASSERT_EQ(t.cells.Attr(col, row), s.Attr(col, row))
            << "frame " << frame << " at " << col << "," << row;
      }
  }
}

TEST(Renderer, OneCellChange) {
  Renderer r;
  ScreenBuffer s = Background();
  const std::string first = r.Render(s, Hidden);
  EXPECT_EQ(first.rfind("\033[0m\033[H\033[2J", 0), 0u);
  EXPECT_EQ(r.Render(s, Hidden), "");  // nothing changed, nothing written
  s.Set(10, 5, 'X', 0x07);
  s.Set(11, 5, 'Y', 0x1E);
  EXPECT_EQ(r.Render(s, Hidden), std::string("\033[5;10HX\033[93;44mY") + Rest);  // no move to Y
  // A gap of one unchanged cell in the current colours is written again rather than skipped.
  for (int c = 1; c <= 10; ++c) s.Set(c, 6, 0xB0, 0x1E);
  r.Render(s, Hidden);
  s.Set(2, 6, 'a', 0x1E);
  s.Set(4, 6, 'b', 0x1E);
  EXPECT_EQ(r.Render(s, Hidden), std::string("\033[6;2Ha\xe2\x96\x91"
                                             "b") +
                                     Rest);
  // A long gap is skipped with a cursor-forward.
  s.Set(5, 7, 'd', 0x1E);
  s.Set(40, 7, 'e', 0x1E);
  EXPECT_EQ(r.Render(s, Hidden), std::string("\033[7;5Hd\033[34Ce") + Rest);
}

TEST(Renderer, MenuBarMoveIsCheap) {
  // The main menu's bar moving down one item: two rows of 27 cells change colour.
  Renderer r;
  ScreenBuffer s = Background();
  const char* items[] = {"    Configure Festra!      ", "   Swap Database Options   "};
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < 27; ++c)
      s.Set(27 + c, 9 + i, static_cast<std::uint8_t>(items[i][c]), i == 0 ? 0x5E : 0x1A);
  r.Render(s, Hidden);
  for (int c = 27; c < 54; ++c) {
    s.SetAttr(c, 9, 0x1A);
    s.SetAttr(c, 10, 0x5E);
  }
  const std::string move = r.Render(s, Hidden);
  EXPECT_LT(move.size(), 100u) << ::testing::PrintToString(move);
}

TEST(Renderer, AttributesAsSgr) {
  struct Case {
    int from;
    std::uint8_t to;
    bool colour;
    const char* sgr;
  } cases[] = {
      {-1, 0x07, true, "37;40"},
      {-1, 0x1E, true, "93;44"},
      {-1, 0x4F, true, "97;41"},
      {-1, 0x3C, true, "91;46"},
      {-1, 0x5E, true, "93;45"},
      {-1, 0x60, true, "30;43"},
      {-1, 0x08, true, "90;40"},
      {-1, 0x87, true, "5;37;40"},
      {-1, 0x70, true, "30;47"},
      {0x1A, 0x5E, true, "93;45"},
      {0x1A, 0x1E, true, "93"},
      {0x87, 0x07, true, "25"},
      {0x07, 0x07, true, ""},
      // monochrome: no colours at all
      {-1, 0x07, false, ""},
      {-1, 0x70, false, "7"},
      {-1, 0x0F, false, "1"},
      {-1, 0x09, false, "1;4"},
      {-1, 0x01, false, "4"},
      {-1, 0x08, false, "2"},
      {0x70, 0x07, false, "0"},
      {0x07, 0x87, false, "0;5"},
      {0x07, 0x02, false, ""},
      {-1, 0x3C, false, "1;7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SgrChange(c.from, c.to, c.colour), c.sgr)
        << std::hex << c.from << " -> " << int(c.to) << (c.colour ? " colour" : " mono");
}

// Whether `byte` is a character of the set `name` other than a C1 control.
bool IsGlyphOfSet(const char* name, unsigned char byte) {
  const iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  std::size_t srcLeft = 1, dstLeft = sizeof out;
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  const char32_t cp = out[0] | out[1] << 8 | out[2] << 16;
  return ok && dstLeft == 0 && !(cp >= 0x80 && cp < 0xA0);
}

TEST(Renderer, GlyphsNeverControlTheTerminal) {
  // Every glyph in every kind of set: never a control byte, and in a
  // single-byte set one cell of one byte that the set has.
  for (const char* name : {"UTF-8", "CP437", "ISO-8859-1", "ANSI_X3.4-1968", "KOI8-R"}) {
    const TerminalCharset set = TerminalCharset::Named(name);
    for (int b = 0; b < 256; ++b) {
      const Glyph& g = set.Show(static_cast<std::uint8_t>(b));
      ASSERT_FALSE(g.Bytes.empty()) << name << " " << b;
      for (char c : g.Bytes) {
        const auto u = static_cast<unsigned char>(c);
        // A code page 437 terminal shows 0x80 to 0x9F, and a single-byte set
        // where they are its own glyphs (KOI8-R), but the console reads 0x9B
        // as CSI.
        const bool c1 = set.kind() == TerminalCharset::Kind::SingleByte
                            ? u >= 0x80 && u < 0xA0 && (u == 0x9B || !IsGlyphOfSet(name, u))
                        : set.kind() == TerminalCharset::Kind::Cp437 ? u == 0x9B
                                                                     : false;
        EXPECT_TRUE(u >= 0x20 && u != 0x7F && !c1) << name << " " << b;
        if (std::string(name) == "ANSI_X3.4-1968") {
          EXPECT_LT(u, 0x80) << b;
        }
      }
      if (set.kind() != TerminalCharset::Kind::Utf8) {
        EXPECT_EQ(g.Bytes.size(), 1u) << name << b;
      }
      if (g.Graphics) {
        EXPECT_NE(std::string("jklmnqtuvwx`fgyz{}~").find(g.Bytes), std::string::npos);
      }
    }
  }
  const TerminalCharset utf8 = TerminalCharset::Named("utf8");
  EXPECT_EQ(utf8.Show(0x1B).Bytes, "\xe2\x86\x90");  // ←
  EXPECT_EQ(utf8.Show(0x7F).Bytes, "\xe2\x8c\x82");  // ⌂
  const TerminalCharset cp437 = TerminalCharset::Named("IBM437");
  EXPECT_EQ(cp437.Show(0x1B).Bytes, "<");
  EXPECT_EQ(cp437.Show(0xC4).Bytes, "\xc4");  // the byte itself
}

TEST(Renderer, SingleByteSetsShowLettersLinesAndStandIns) {
  struct Case {
    std::uint8_t cp437;
    const char* latin1;  // bytes in ISO-8859-1; "(q" a DEC special graphics q; "!" inverse
    const char* ascii;   // in an ASCII locale
    const char* plain;   // with FESTRA_CHARSET=ASCII: no DEC graphics
  } cases[] = {
      {0x82, "\xe9", "e", "e"},   // é
      {0xE1, "\xdf", "s", "s"},   // ß
      {0xF8, "\xb0", "(f", "o"},  // °: the set's own byte first, then DEC graphics
      {0xC4, "(q", "(q", "-"},    // ─
      {0xCD, "(q", "(q", "-"},    // ═ drawn single
      {0xC9, "(l", "(l", "+"},    // ╔
      {0xB9, "(u", "(u", "+"},    // ╣
      {0xCE, "(n", "(n", "+"},    // ╬
      {0xBA, "(x", "(x", "|"},    // ║
      {0xB0, " ", " ", " "},      // ░
      {0xB2, "#", "#", "#"},      // ▓
      {0xDB, "!", "!", "!"},      // █
      {0xDF, "!", "!", "!"},      // ▀
      {0x1E, "^", "^", "^"},      // ▲
      {0x19, "v", "v", "v"},      // ↓
      {0xFE, "#", "#", "#"},      // ■
      {0x04, "(`", "(`", "*"},    // ♦
      {0x9C, "\xa3", "(}", "L"},  // £
      {0xF2, "(z", "(z", ">"},    // ≥
      {0xF3, "(y", "(y", "<"},    // ≤
  };
  auto shown = [](const Glyph& g) {
    return g.Inverse ? std::string("!") : (g.Graphics ? "(" : "") + g.Bytes;
  };
  const TerminalCharset latin1 = TerminalCharset::Named("ISO-8859-1");
  const TerminalCharset ascii = TerminalCharset::Named("ANSI_X3.4-1968");
  const TerminalCharset plain = TerminalCharset::Setting("ASCII");
  for (const Case& c : cases) {
    EXPECT_EQ(shown(latin1.Show(c.cp437)), c.latin1) << std::hex << int(c.cp437);
    EXPECT_EQ(shown(ascii.Show(c.cp437)), c.ascii) << std::hex << int(c.cp437);
    EXPECT_EQ(shown(plain.Show(c.cp437)), c.plain) << std::hex << int(c.cp437);
  }
  // A set the library does not know is taken as ASCII.
  EXPECT_EQ(shown(TerminalCharset::Named("NO-SUCH-SET").Show(0x82)), "e");

  // In a frame: the graphics set is switched on and off around the lines, a
  // solid block is a blank in swapped colours, and each frame ends in the normal set.
  Renderer r({.Colour = true, .Charset = latin1});
  ScreenBuffer s = Background();
  r.Render(s, Hidden);
  s.Set(1, 1, 0xDA, 0x1F);
  s.Set(2, 1, 0xC4, 0x1F);
  s.Set(3, 1, 0x82, 0x1F);
  s.Set(4, 1, 0xDB, 0x1F);
  EXPECT_EQ(r.Render(s, Hidden), std::string("\033[97;44m\033(0lq\033(B\xe9\033[34;47m ") + Rest);
  s.Set(4, 1, 0xBF, 0x1F);
  EXPECT_EQ(r.Render(s, Hidden), std::string("\033[3C\033[97;44m\033(0k\033(B") + Rest);
}

// KOI8-R has code page 437's shades, blocks, lines and some signs, partly
// in 0x80 to 0x9F: they are drawn with its own bytes, the shaded background too.
TEST(Renderer, Koi8RShowsItsOwnShadesBlocksAndLines) {
  const struct {
    std::uint8_t cp437;
    const char* koi8r;
  } cases[] = {
      {0xB0, "\x90"}, {0xB1, "\x91"}, {0xB2, "\x92"},  // ░ ▒ ▓
      {0xDB, "\x8d"}, {0xDC, "\x8c"}, {0xDD, "\x8e"},  // █ ▄ ▌
      {0xDE, "\x8f"}, {0xDF, "\x8b"}, {0xFE, "\x94"},  // ▐ ▀ ■
      {0xC4, "\x80"}, {0xB3, "\x81"}, {0xDA, "\x82"},  // ─ │ ┌
      {0xCD, "\xa0"}, {0xC9, "\xa5"}, {0xF8, "\x9c"},  // ═ ╔ °
      {0xF3, "\x98"}, {0xF2, "\x99"}, {0xF6, "\x9f"},  // ≤ ≥ ÷
      {0xFD, "\x9d"}, {0xFB, "\x96"}, {0xF7, "\x97"},  // ² √ ≈
      {0xF5, ")"},  // ⌡ is 0x9B, which the console takes as CSI
      {0x82, "e"},  // é: not in the set
  };
  const TerminalCharset koi8r = TerminalCharset::Named("KOI8-R");
  for (const auto& c : cases) {
    const Glyph& g = koi8r.Show(c.cp437);
    EXPECT_EQ(g.Bytes, c.koi8r) << std::hex << int(c.cp437);
    EXPECT_FALSE(g.Graphics || g.Inverse) << std::hex << int(c.cp437);
  }
  Renderer r({.Colour = true, .Charset = koi8r});
  ScreenBuffer s;
  for (int row = 1; row <= ScreenRows; ++row)
    for (int col = 1; col <= ScreenCols; ++col) s.Set(col, row, 0xB0, 0x17);
  const std::string out = r.Render(s, Hidden);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x90'), ScreenCols * ScreenRows);
  EXPECT_EQ(out.find("\033(0"), std::string::npos);
}

// A menu's separator row ╠═╬═╣ as the terminal gets it: each glyph its own
// DEC graphics letter, or plain ASCII where the setting asks for it; other
// settings name a set as a locale would.
TEST(Renderer, FrameRowInDecGraphicsAndPlainAscii) {
  const std::uint8_t row[] = {0xCC, 0xCD, 0xCE, 0xCD, 0xB9};
  const struct {
    TerminalCharset set;
    const char* bytes;
  } cases[] = {
      {TerminalCharset::Named("ISO-8859-1"), "\033(0tqnqu\033(B"},
      {TerminalCharset::Named("ANSI_X3.4-1968"), "\033(0tqnqu\033(B"},
      {TerminalCharset::Setting("ASCII"), "+-+-+"},
      {TerminalCharset::Setting("us-ascii"), "+-+-+"},
      {TerminalCharset::Setting("ISO-8859-1"), "\033(0tqnqu\033(B"},
  };
  for (const auto& c : cases) {
    Renderer r({.Colour = false, .Charset = c.set});
    ScreenBuffer s = Background();
    r.Render(s, Hidden);
    for (int i = 0; i < 5; ++i) s.Set(10 + i, 3, row[i], 0x07);
    EXPECT_EQ(r.Render(s, Hidden), std::string("\033[3;10H") + c.bytes + Rest) << c.set.Name();
  }
}

TEST(Renderer, CodePageBytesWhenAsked) {
  Renderer r({.Colour = false, .Charset = TerminalCharset::Named("cp437")});
  ScreenBuffer s = Background();
  r.Render(s, Hidden);
  s.Set(1, 1, 0xC4, 0x70);
  s.Set(2, 1, 0x1E, 0x70);
  EXPECT_EQ(r.Render(s, Hidden), std::string("\033[0;7m\xc4^") + Rest);
}

TEST(Renderer, CursorPositionVisibilityAndShape) {
  // Without a shape to put back, the cursor keeps the terminal's own.
  Renderer plain;
  ScreenBuffer s = Background();
  plain.Render(s, Hidden);
  EXPECT_EQ(plain.Render(s, {.Col = 5, .Row = 8, .Visible = true, .Insert = true}),
            "\033[8;5H\033[?25h");

  Renderer r({.CursorShapes = true});
  EXPECT_NE(r.Render(s, Hidden).find("\033[?25l"), std::string::npos);
  EXPECT_EQ(r.Render(s, {.Col = 5, .Row = 8, .Visible = true, .Insert = false}),
            "\033[3 q\033[8;5H\033[?25h");
  EXPECT_EQ(r.Render(s, {.Col = 5, .Row = 8, .Visible = true, .Insert = false}), "");
  EXPECT_EQ(r.Render(s, {.Col = 6, .Row = 8, .Visible = true, .Insert = true}),
            "\033[1 q\033[8;6H");
  // A change while the cursor shows hides it for the drawing.
  s.Set(1, 1, 'x', 0x07);
  EXPECT_EQ(r.Render(s, {.Col = 6, .Row = 8, .Visible = true, .Insert = true}),
            "\033[?25l\033[Hx\033[8;6H\033[?25h");
  EXPECT_EQ(r.Render(s, Hidden), std::string("\033[?25l") + Rest);
  // Hidden, it still goes where the dialog puts it (the bar of a menu).
  EXPECT_EQ(r.Render(s, {.Col = 27, .Row = 13}), "\033[13;27H");
  EXPECT_EQ(r.Render(s, {.Col = 27, .Row = 13}), "");
  s.Set(30, 18, 'y', 0x07);
  EXPECT_EQ(r.Render(s, {.Col = 27, .Row = 13}), "\033[18;30Hy\033[13;27H");

  Renderer console({.LinuxConsole = true, .CursorShapes = true});
  console.Render(s, {.Col = 2, .Row = 1});
  EXPECT_EQ(console.Render(s, {.Col = 1, .Row = 1, .Visible = true, .Insert = true}),
            "\033[?6c\033[1;1H\033[?25h");
}

TEST(Renderer, LinesForTheMainScreen) {
  ScreenBuffer s = Background();
  for (int c = 1; c <= ScreenCols; ++c) s.Set(c, 2, c == 1 ? 'R' : ' ', 0x3C);
  EXPECT_EQ(RenderLines(s, 2, 2, {}), "\033[91;46mR" + std::string(79, ' ') + "\033[0m\n");
  std::string shade;
  for (int c = 0; c < ScreenCols; ++c) shade += "\xe2\x96\x91";
  EXPECT_EQ(RenderLines(s, 2, 3, {.Colour = false}),
            "\033[1;7mR" + std::string(79, ' ') + "\033[0m\n" + shade + "\033[0m\n");
}

}  // namespace
}  // namespace festra
