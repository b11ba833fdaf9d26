#include "util/strings.h"

#include <gtest/gtest.h>

namespace festra {
namespace {

TEST(Strings, TrimDropsOnlyOuterBlanks) {
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("  A B  "), "A B");
  EXPECT_EQ(Trim("\tA "), "\tA");  // a tab is not a blank
  EXPECT_EQ(TrimRight("  A  "), "  A");
  EXPECT_EQ(TrimLeft("  A  "), "A  ");
}

TEST(Strings, UpperCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("abz{\x81"), "ABZ{\x81");
  EXPECT_EQ(UpperCase(std::string(200, 'q')), std::string(200, 'Q'));
}

TEST(Strings, PaddingCutsAndFills) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {PadRight("ABCDE", 3, ' '), "ABC"},
      {PadLeft("ABCDE", 3, ' '), "ABC"},
      {PadLeft("7", 2, '0'), "07"},
      {PadRight("A", 3, '.'), "A.."},
      {CenterText("AB", 7, '*'), "**AB***"},
      {CenterText("ABC", 7, '*'), "**ABC**"},
      {CenterText("ABCDEFG", 4, ' '), "ABCD"},
      {PadRight("A", 0, ' '), ""},
      {PadLeft("A", 0, ' '), ""},
      {CenterText("A", 0, ' '), ""},
      {Replicate('x', 0), ""},
      {Replicate('x', 3), "xxx"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Strings, StripCharsRemovesEveryListedCharacter) {
  EXPECT_EQ(StripChars("C:\\A B/C\\", " \\/"), "C:ABC");
  EXPECT_EQ(StripChars(std::string(100, 'a'), "").size(), 80u);
  // Only the first 80 characters of the list count.
  EXPECT_EQ(StripChars("abc", std::string(80, 'z') + "b"), "abc");
}

}  // namespace
}  // namespace festra
