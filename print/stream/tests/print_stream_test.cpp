#include "print/stream/print_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace festra {
namespace {

// Codes that can be read in the byte stream.
PrinterCodes MarkerCodes() {
  PrinterCodes c;
  c.Entry(CodeFormFeed) = "{FF}";
  c.Entry(CodeBoldOn) = "{B+}";
  c.Entry(CodeBoldOff) = "{B-}";
  return c;
}

std::string Lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

struct Made {
  std::string bytes;
  std::vector<std::string> progress;  // "page.line" of each step
};

Made Make(const std::string& text, const PrinterSettings& settings, const PrinterCodes& codes) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  PrintStream stream(bytes, settings, codes);
  Made made;
  PrintStep step;
  while (stream.Next(step)) {
    made.bytes += step.Bytes;
    made.progress.push_back(std::to_string(step.Page) + "." + std::to_string(step.Line));
  }
  return made;
}

TEST(PrintStream, LinesPagesCodesAndTheCut) {
  const std::string box = "\xDA\xC4\xC4\xC4\xC4\xC4\xBF";
  const struct {
    const char* what;
    int linesPerPage;
    int extendedLines;
    std::string text;
    std::string bytes;
    std::vector<std::string> progress;  // empty: not checked
  } cases[] = {
      {"a page ends after lines per page, with a form feed before its CR LF",
       3,
       1,
       Lines(1, 4),
       "L1\r\nL2\r\nL3{FF}\r\nL4\r\n",
       {"1.1", "1.2", "1.3", "2.1"}},
      {"lines per page 0: every line is a page",
       0,
       1,
       "a\r\nb\r\n",
       "a{FF}\r\nb{FF}\r\n",
       {"1.1", "2.1"}},
      {"[FF] starts the next page, once however many",
       60,
       1,
       "A\r\n[FF]\r\nB\r\nx[FF][ff]\r\nC\r\n",
       "A\r\n{FF}\r\nB\r\nx{FF}{FF}\r\nC\r\n",
       {"1.1", "1.2", "2.1", "2.2", "3.1"}},
      {"[FF] on the last line of a page is its only form feed",
       2,
       1,
       "A\r\n[FF]\r\nB\r\n",
       "A\r\n{FF}\r\nB\r\n",
       {"1.1", "1.2", "2.1"}},
      {"codes in any case",
       60,
       1,
       "[BON]A Total Of 12 Holidays![bOfF]\r\n",
       "{B+}A Total Of 12 Holidays!{B-}\r\n",
       {}},
      {"box characters as they are", 60, 1, box + "\r\n", box + "\r\n", {}},
      {"box characters made plain", 60, 0, box + "\r\n", "-------\r\n", {}},
      {"trailing blanks go, leading and inner ones stay",
       60,
       1,
       "  lead  inner   \r\n   \r\n",
       "  lead  inner\r\n\r\n",
       {}},
      {"LF alone ends a line, and so does the end of the file",
       60,
       1,
       "one\ntwo\r\nlast",
       "one\r\ntwo\r\nlast\r\n",
       {}},
      {"253 characters keep their CR LF",
       60,
       1,
       std::string(253, 'a') + "\r\n",
       std::string(253, 'a') + "\r\n",
       {}},
      {"254 characters keep CR only",
       60,
       1,
       std::string(254, 'a') + "\r\n",
       std::string(254, 'a') + "\r",
       {}},
      {"a line is cut to 255 and the rest skipped",
       60,
       1,
       std::string(300, 'a') + "\r\nnext\r\n",
       std::string(255, 'a') + "next\r\n",
       {}},
      {"a form feed past 255 is not sent",
       1,
       1,
       std::string(254, 'a') + "\r\n",
       std::string(254, 'a') + "{",
       {}},
      {"an empty file sends nothing", 60, 1, "", "", {}},
  };
  for (const auto& c : cases) {
    PrinterSettings settings;
    settings.LinesPerPage = static_cast<std::uint8_t>(c.linesPerPage);
    settings.ExtendedLines = static_cast<std::uint8_t>(c.extendedLines);
    const Made made = Make(c.text, settings, MarkerCodes());
    EXPECT_EQ(made.bytes, c.bytes) << c.what;
    if (!c.progress.empty()) {
      EXPECT_EQ(made.progress, c.progress) << c.what;
    }
  }
}

// The box characters of the codes themselves are made plain too.
TEST(PrintStream, CodesAreTranslatedWithTheText) {
  PrinterCodes codes = MarkerCodes();
  codes.Entry(CodeBoldOn) = "\x1B\xB3";
  PrinterSettings settings;
  settings.LinesPerPage = 60;
  EXPECT_EQ(Make("[BON]x\r\n", settings, codes).bytes, "\x1B|x\r\n");
  settings.ExtendedLines = 1;
  EXPECT_EQ(Make("[BON]x\r\n", settings, codes).bytes, "\x1B\xB3x\r\n");
}

}  // namespace
}  // namespace festra
