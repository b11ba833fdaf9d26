// A text screen as an SVG picture: backgrounds as one rectangle per run of a
// colour, the box-drawing and shading characters as shapes that meet their
// neighbours exactly, and the other characters as text. Edges are drawn crisp,
// so no hairline shows between cells at any zoom.
#pragma once

#include <string>
#include <vector>

namespace festra::tools {

struct SvgCell {
  std::string glyph;  // UTF-8; a blank or empty for nothing
  std::string fg;     // colours as "#RRGGBB"
  std::string bg;
};

// `rows` of equal length; `background` is the colour left unpainted.
std::string ScreenSvg(const std::vector<std::vector<SvgCell>>& rows, const std::string& background);

}  // namespace festra::tools
