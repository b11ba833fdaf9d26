// The real festra in a pseudo-terminal prints the sample holiday list on LPT1,
// which FESTRA_LPT1 sends to a file: every byte of the printout is checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace festra::e2e {
namespace {

namespace fs = std::filesystem;

// The sample FESTRA.DAT in file order for 1995, as printed with a new
// Printer.Dft (Epson codes, box characters made plain). <ESC> is 0x1B; every
// line ends with CR LF.
constexpr const char* Expected = R"(<ESC>E
-----------------------------------------------------------------------------
|                                                                           |
|                          H O L I D A Y   L I S T                          |
|            Festra! Database Management v1.00  (C) 2026 Festra             |
|                                                                           |
-----------------------------------------------------------------------------
<ESC>F
Date      Name                            Code          On/Off  Author Locked
-----------------------------------------------------------------------------
01/01/95  New Year's Day                  NEWYEAR.BBS    On          No
12/31/95  New Year's Eve                  NEWYREVE.BBS   On          No
01/16/95  Martin Luther King Day          MLKDAY.BBS     On          No
02/14/95  Valentine's Day                 VALENTIN.BBS   On          No
02/20/95  Presidents' Day                 PRESDAY.BBS    On          No
03/17/95  St. Patrick's Day               STPATS.BBS     On          No
04/01/95  April Fools' Day                APRFOOL.BBS    On          No
05/14/95  Mother's Day                    MOTHERS.BBS    On          No
05/29/95  Memorial Day                    MEMORIAL.BBS   On          No
06/18/95  Father's Day                    FATHERS.BBS    On          No
07/04/95  Independence Day                JULY4TH.BBS    On          No
09/04/95  Labor Day                       LABORDAY.BBS   On          No
10/09/95  Columbus Day                    COLUMBUS.BBS   On          No
10/31/95  Halloween                       HALLOWEN.BBS   On          No
11/07/95  Election Day                    ELECTION.BBS   Off         No
11/11/95  Veterans Day                    VETERANS.BBS   On          No
11/23/95  Thanksgiving                    THANKS.BBS     On          No
11/24/95  Day after Thanksgiving          THANKS2.BBS    Off         No
12/24/95  Christmas Eve                   XMASEVE.BBS    On          No
12/25/95  Christmas                       XMAS.BBS       On          Yes
12/26/95  Boxing Day                      BOXING.BBS     Off         No
10/13/95  Friday the 13th                 HD3074.BBS     On          No
01/13/95  Friday the 13th                 HD3074.BBS     On          No
04/26/95  Secretaries' Day                HD3225.BBS     On          No
02/28/95  Mardi Gras                      MARDIGRA.BBS   On          No
03/01/95  Ash Wednesday                   ASHWED.BBS     On          No
04/09/95  Palm Sunday                     PALMSUN.BBS    On          No
04/15/95  Passover                        PASSOVER.BBS   On          No
04/13/95  Holy Thursday                   HOLYTHUR.BBS   On          No
04/14/95  Good Friday                     GOODFRI.BBS    On          No
04/16/95  Easter                          EASTER.BBS     On          No
05/21/95  Rogation Sunday                 ROGATION.BBS   On          No
05/25/95  Ascension Day                   ASCENSIO.BBS   On          No
06/04/95  Pentecost                       PENTECOS.BBS   On          No
06/11/95  Trinity Sunday                  TRINITY.BBS    On          No
09/25/95  Rosh Hashanah                   ROSHHASH.BBS   On          No
10/04/95  Yom Kippur                      YOMKIPUR.BBS   On          No
10/18/95  Hanukkah                        HANUKKAH.BBS   On          No

<ESC>EA Total Of 38 Holidays!<ESC>F
)";

std::string ExpectedBytes() {
  std::string out;
  std::istringstream in(Expected);
  for (std::string line; std::getline(in, line);) {
    for (std::size_t at; (at = line.find("<ESC>")) != std::string::npos;)
      line.replace(at, 5, "\x1B");
    out += line + "\r\n";
  }
  return out;
}

class PrintE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::CopySamples(dir_, {"FESTRA.DAT", "Printer.Nme", "Printer.Cde", "fPrint.WIN"});
  }

  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
};

// Two clicks on an item: the first puts the bar there, the second chooses it.
bool Choose(PtySession& s, const char* item) {
  if (!s.WaitForText(item, Millis{10000})) return false;
  s.WaitQuiet(Millis{100});
  const auto at = s.FindText(item);
  s.Send(Click(at->first, at->second));
  s.Send(Click(at->first, at->second));
  return true;
}

TEST_F(PrintE2e, SampleHolidayListReachesTheFileByteForByte) {
  const fs::path printer = dir_ / "printer.out";
  PtyOptions options;
  options.workdir = dir_.string();
  options.env = {{"FESTRA_TODAY", "1995-06-15"}, {"FESTRA_LPT1", printer.string()}};
  PtySession s(options);
  ASSERT_TRUE(
      s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); }, Millis{10000}));
  ASSERT_TRUE(s.Running()) << s.Output();

  ASSERT_TRUE(Choose(s, "Holiday Database Options")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Add New Holiday", Millis{5000})) << s.ScreenText();
  ASSERT_TRUE(Choose(s, "Print Holidays")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Begin Printing", Millis{10000})) << s.ScreenText();
  EXPECT_TRUE(s.ContainsText("Epson")) << "the new Printer.Dft's printer";
  s.Press("Enter");

  const std::string expected = ExpectedBytes();
  ASSERT_TRUE(s.WaitFor(
      [&](const PtySession& x) {
        std::error_code ec;
        return fs::file_size(printer, ec) >= expected.size() && !x.ContainsText("Begin Printing") &&
               !x.ContainsText("Printing Print.Tmp") && x.ContainsText("Print Holidays");
      },
      Millis{10000}))
      << s.ScreenText();
  EXPECT_EQ(testing::ReadText(printer), expected);
  EXPECT_TRUE(fs::exists(dir_ / "Print.Tmp")) << "the spool file stays";
  EXPECT_EQ(fs::file_size(dir_ / "Printer.Dft"), 60u);

  // A second job is added to the end of the same file.
  ASSERT_TRUE(Choose(s, "Print Holidays")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Begin Printing", Millis{10000})) << s.ScreenText();
  s.Press("Enter");
  EXPECT_TRUE(s.WaitFor(
      [&](const PtySession&) {
        std::error_code ec;
        return fs::file_size(printer, ec) >= 2 * expected.size();
      },
      Millis{10000}));
  s.WaitQuiet(Millis{200});
  EXPECT_EQ(testing::ReadText(printer), expected + expected);
}

}  // namespace
}  // namespace festra::e2e
