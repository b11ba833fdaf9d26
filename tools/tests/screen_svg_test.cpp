#include "tools/screen_svg.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace festra::tools {
namespace {

// The rectangles of one fill colour: "x,y,w,h" each.
std::vector<std::string> RectsOf(const std::string& svg, const std::string& fill) {
  std::vector<std::string> found;
  const std::regex rect(
      "<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"(\\d+)\" height=\"(\\d+)\" fill=\"" + fill + "\"/>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it)
    found.push_back((*it)[1].str() + "," + (*it)[2].str() + "," + (*it)[3].str() + "," +
                    (*it)[4].str());
  return found;
}

std::vector<std::vector<SvgCell>> Row(const std::vector<SvgCell>& cells) {
  return {cells};
}

// A run of one background is one rectangle: no edge between its cells to show.
TEST(ScreenSvg, BackgroundRunsAreOneRectangle) {
  const SvgCell blue{"A", "#FFFFFF", "#0000AA"}, black{" ", "#FFFFFF", "#000000"};
  const std::string svg = ScreenSvg(Row({blue, blue, blue, black, blue}), "#000000");
  EXPECT_EQ(RectsOf(svg, "#0000AA"), (std::vector<std::string>{"0,0,27,18", "36,0,9,18"}));
  EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
}

// Lines reach the edges of their cells where the next cell's lines go on, and
// double lines turn their corners: the outer line of a corner is the longer.
TEST(ScreenSvg, FrameLinesMeetTheirNeighbours) {
  struct Case {
    std::string glyph;
    std::vector<std::string> lines;  // in a cell at the origin, 9 x 18
  } cases[] = {
      {"─", {"0,8,5,1", "4,8,5,1"}},
      {"│", {"4,0,1,9", "4,8,1,10"}},
      {"═", {"0,6,9,1", "0,10,9,1", "0,6,9,1", "0,10,9,1"}},
      {"║", {"2,0,1,18", "6,0,1,18", "2,0,1,18", "6,0,1,18"}},
      {"╔", {"2,6,1,12", "6,10,1,8", "2,6,7,1", "6,10,3,1"}},
      {"╝", {"2,0,1,7", "6,0,1,11", "0,6,3,1", "0,10,7,1"}},
      {"╟", {"2,0,1,18", "6,0,1,18", "2,0,1,18", "6,0,1,18", "6,8,3,1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    const std::string svg = ScreenSvg(Row({{c.glyph, "#FFFF55", "#000000"}}), "#000000");
    EXPECT_EQ(RectsOf(svg, "#FFFF55"), c.lines);
    EXPECT_EQ(svg.find("<text"), std::string::npos) << "drawn as a glyph";
  }
}

// Text of one colour is one element, each character at its own cell.
TEST(ScreenSvg, TextRunsKeepEveryCharacterInItsCell) {
  const std::string svg = ScreenSvg(
      Row({{"O", "#AAAAAA", "#000000"}, {"K", "#AAAAAA", "#000000"}, {"<", "#FF5555", "#000000"}}),
      "#000000");
  EXPECT_NE(svg.find("<text x=\"0 9\" y=\"14\" fill=\"#AAAAAA\">OK</text>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"18\" y=\"14\" fill=\"#FF5555\">&lt;</text>"), std::string::npos);
}

}  // namespace
}  // namespace festra::tools
