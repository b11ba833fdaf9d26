#include "tools/screen_svg.h"

#include <array>
#include <cstddef>
#include <map>
#include <sstream>
#include <utility>

namespace festra::tools {

namespace {

constexpr int CellWidth = 9;
constexpr int CellHeight = 18;
constexpr int Baseline = 14;

// Where the lines of a box-drawing character lie in its cell: one pixel wide,
// single lines through the middle, double lines two pixels either side of it.
constexpr int X1 = 4, XA = 2, XB = 6;
constexpr int Y1 = 8, YA = 6, YB = 10;

// The arms of a box-drawing character: 0 none, 1 single, 2 double.
struct Arms {
  int up, right, down, left;
};

const std::map<std::string, Arms>& BoxCharacters() {
  static const std::map<std::string, Arms> table = {
      {"─", {0, 1, 0, 1}}, {"│", {1, 0, 1, 0}}, {"┌", {0, 1, 1, 0}}, {"┐", {0, 0, 1, 1}},
      {"└", {1, 1, 0, 0}}, {"┘", {1, 0, 0, 1}}, {"├", {1, 1, 1, 0}}, {"┤", {1, 0, 1, 1}},
      {"┬", {0, 1, 1, 1}}, {"┴", {1, 1, 0, 1}}, {"┼", {1, 1, 1, 1}}, {"═", {0, 2, 0, 2}},
      {"║", {2, 0, 2, 0}}, {"╒", {0, 2, 1, 0}}, {"╓", {0, 1, 2, 0}}, {"╔", {0, 2, 2, 0}},
      {"╕", {0, 0, 1, 2}}, {"╖", {0, 0, 2, 1}}, {"╗", {0, 0, 2, 2}}, {"╘", {1, 2, 0, 0}},
      {"╙", {2, 1, 0, 0}}, {"╚", {2, 2, 0, 0}}, {"╛", {1, 0, 0, 2}}, {"╜", {2, 0, 0, 1}},
      {"╝", {2, 0, 0, 2}}, {"╞", {1, 2, 1, 0}}, {"╟", {2, 1, 2, 0}}, {"╠", {2, 2, 2, 0}},
      {"╡", {1, 0, 1, 2}}, {"╢", {2, 0, 2, 1}}, {"╣", {2, 0, 2, 2}}, {"╤", {0, 2, 1, 2}},
      {"╥", {0, 1, 2, 1}}, {"╦", {0, 2, 2, 2}}, {"╧", {1, 2, 0, 2}}, {"╨", {2, 1, 0, 1}},
      {"╩", {2, 2, 0, 2}}, {"╪", {1, 2, 1, 2}}, {"╫", {2, 1, 2, 1}}, {"╬", {2, 2, 2, 2}},
  };
  return table;
}

struct Rect {
  int x, y, w, h;
};

// The line pieces of one box-drawing character, in cell coordinates. A double
// line stops where it meets a crossing double line, and goes round a corner on
// the outside or the inside as the glyphs of a PC font do.
std::vector<Rect> BoxLines(const Arms& a) {
  std::vector<Rect> r;
  auto vertical = [&](int x, int from, int to) { r.push_back({x, from, 1, to - from}); };
  auto horizontal = [&](int y, int from, int to) { r.push_back({from, y, to - from, 1}); };
  // Up and down.
  if (a.up == 1) {
    const int end = a.left == 2 && a.right == 2   ? YA + 1
                    : a.left == 2 || a.right == 2 ? YB + 1
                                                  : Y1 + 1;
    vertical(X1, 0, end);
  }
  if (a.down == 1) {
    const int start = a.left == 2 && a.right == 2 ? YB : a.left == 2 || a.right == 2 ? YA : Y1;
    vertical(X1, start, CellHeight);
  }
  auto doubleEnd = [&](int near, int far) {  // the up arm's line on the `near` side
    if (near == 2) return YA + 1;
    if (a.down == 2) return CellHeight;
    if (far == 2) return YB + 1;
    return Y1 + 1;
  };
  auto doubleStart = [&](int near, int far) {  // the down arm's line on the `near` side
    if (near == 2) return YB;
    if (a.up == 2) return 0;
    if (far == 2) return YA;
    return Y1;
  };
  if (a.up == 2) {
    vertical(XA, 0, doubleEnd(a.left, a.right));
    vertical(XB, 0, doubleEnd(a.right, a.left));
  }
  if (a.down == 2) {
    vertical(XA, doubleStart(a.left, a.right), CellHeight);
    vertical(XB, doubleStart(a.right, a.left), CellHeight);
  }
  // Left and right.
  if (a.left == 1) {
    const int end = a.up == 2 && a.down == 2 ? XA + 1 : a.up == 2 || a.down == 2 ? XB + 1 : X1 + 1;
    horizontal(Y1, 0, end);
  }
  if (a.right == 1) {
    const int start = a.up == 2 && a.down == 2 ? XB : a.up == 2 || a.down == 2 ? XA : X1;
    horizontal(Y1, start, CellWidth);
  }
  auto leftEnd = [&](int near, int far) {  // the left arm's line on the `near` side
    if (near == 2) return XA + 1;
    if (a.right == 2) return CellWidth;
    if (far == 2) return XB + 1;
    return X1 + 1;
  };
  auto rightStart = [&](int near, int far) {  // the right arm's line on the `near` side
    if (near == 2) return XB;
    if (a.left == 2) return 0;
    if (far == 2) return XA;
    return X1;
  };
  if (a.left == 2) {
    horizontal(YA, 0, leftEnd(a.up, a.down));
    horizontal(YB, 0, leftEnd(a.down, a.up));
  }
  if (a.right == 2) {
    horizontal(YA, rightStart(a.up, a.down), CellWidth);
    horizontal(YB, rightStart(a.down, a.up), CellWidth);
  }
  return r;
}

// Shading: the share of foreground dots in a 2 x 2 tile, and full or half blocks.
int ShadeLevel(const std::string& glyph) {
  if (glyph == "░") return 1;
  if (glyph == "▒") return 2;
  if (glyph == "▓") return 3;
  return 0;
}

bool BlockPart(const std::string& glyph, Rect& part) {
  if (glyph == "█")
    part = {0, 0, CellWidth, CellHeight};
  else if (glyph == "▀")
    part = {0, 0, CellWidth, CellHeight / 2};
  else if (glyph == "▄")
    part = {0, CellHeight / 2, CellWidth, CellHeight / 2};
  else if (glyph == "▌")
    part = {0, 0, CellWidth / 2 + 1, CellHeight};
  else if (glyph == "▐")
    part = {CellWidth / 2 + 1, 0, CellWidth / 2, CellHeight};
  else
    return false;
  return true;
}

std::string Escape(const std::string& glyph) {
  if (glyph == "&") return "&amp;";
  if (glyph == "<") return "&lt;";
  if (glyph == ">") return "&gt;";
  return glyph;
}

void PutRect(std::ostringstream& svg, int x, int y, int w, int h, const std::string& fill) {
  svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h
      << "\" fill=\"" << fill << "\"/>\n";
}

}  // namespace

std::string ScreenSvg(const std::vector<std::vector<SvgCell>>& rows,
                      const std::string& background) {
  const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  const int w = cols * CellWidth, h = static_cast<int>(rows.size()) * CellHeight;
  std::ostringstream shapes, text, patterns;
  std::map<std::pair<int, std::string>, std::string> patternIds;
  auto pattern = [&](int level, const std::string& fg) {
    auto [it, added] =
        patternIds.try_emplace({level, fg}, "shade" + std::to_string(patternIds.size()));
    if (added) {
      // Dots on a 2 x 2 tile laid over the whole picture, so that they run on
      // from one cell to the next.
      patterns << "<pattern id=\"" << it->second
               << "\" width=\"2\" height=\"2\" patternUnits=\"userSpaceOnUse\">";
      const std::array<std::pair<int, int>, 3> dots = {{{0, 0}, {1, 1}, {1, 0}}};
      for (int i = 0; i < level; ++i) {
        patterns << "<rect x=\"" << dots[i].first << "\" y=\"" << dots[i].second
                 << "\" width=\"1\" height=\"1\" fill=\"" << fg << "\"/>";
      }
      patterns << "</pattern>\n";
    }
    return it->second;
  };

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const int y = static_cast<int>(r) * CellHeight;
    // Backgrounds, and the shading over them, as one rectangle per run.
    for (int c = 0; c < cols;) {
      int end = c + 1;
      while (end < cols && row[end].bg == row[c].bg) ++end;
      if (row[c].bg != background) {
        PutRect(shapes, c * CellWidth, y, (end - c) * CellWidth, CellHeight, row[c].bg);
      }
      c = end;
    }
    for (int c = 0; c < cols;) {
      const int level = ShadeLevel(row[c].glyph);
      int end = c + 1;
      if (level != 0) {
        while (end < cols && row[end].glyph == row[c].glyph && row[end].fg == row[c].fg) ++end;
        PutRect(shapes, c * CellWidth, y, (end - c) * CellWidth, CellHeight,
                "url(#" + pattern(level, row[c].fg) + ")");
      }
      c = end;
    }
    // Lines and blocks; every other character as text, a run of one colour in
    // one element with a position for each character.
    for (int c = 0; c < cols;) {
      const SvgCell& cell = row[c];
      const int x = c * CellWidth;
      const auto box = BoxCharacters().find(cell.glyph);
      Rect part{};
      if (box != BoxCharacters().end()) {
        for (const Rect& line : BoxLines(box->second))
          PutRect(shapes, x + line.x, y + line.y, line.w, line.h, cell.fg);
        ++c;
        continue;
      }
      if (BlockPart(cell.glyph, part)) {
        PutRect(shapes, x + part.x, y + part.y, part.w, part.h, cell.fg);
        ++c;
        continue;
      }
      if (cell.glyph.empty() || cell.glyph == " " || ShadeLevel(cell.glyph) != 0) {
        ++c;
        continue;
      }
      int end = c;
      std::string xs, chars;
      while (end < cols && row[end].fg == cell.fg && !row[end].glyph.empty() &&
             row[end].glyph != " " && ShadeLevel(row[end].glyph) == 0 &&
             !BoxCharacters().contains(row[end].glyph) && !BlockPart(row[end].glyph, part)) {
        xs += (xs.empty() ? "" : " ") + std::to_string(end * CellWidth);
        chars += Escape(row[end].glyph);
        ++end;
      }
      text << "<text x=\"" << xs << "\" y=\"" << y + Baseline << "\" fill=\"" << cell.fg << "\">"
           << chars << "</text>\n";
      c = end;
    }
  }

  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
      << "\" viewBox=\"0 0 " << w << ' ' << h << "\">\n";
  if (!patternIds.empty()) svg << "<defs>\n" << patterns.str() << "</defs>\n";
  svg << "<rect width=\"100%\" height=\"100%\" fill=\"" << background << "\"/>\n"
      << "<g shape-rendering=\"crispEdges\">\n"
      << shapes.str() << "</g>\n"
      << "<g font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"15\">\n"
      << text.str() << "</g>\n</svg>\n";
  return svg.str();
}

}  // namespace festra::tools
