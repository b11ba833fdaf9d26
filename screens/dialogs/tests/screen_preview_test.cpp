// F3's screen through the scripted terminal: a drive tree made here with an
// extracted and an archived screen, the messages for the screens that cannot
// be shown, and the screen put back exactly.
#include "screens/dialogs/screen_preview.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "config/config_file.h"
#include "core/keys.h"
#include "screens/screen_source.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/zip_writer.h"
#include "tui/screen.h"
#include "util/strings.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using testing::ExpectMessage;
using testing::ScriptedTerminal;

// A row of the screen as UTF-8, without the blanks at its end.
std::string Row(const ScreenBuffer& s, int row) {
  return TrimRight(testing::RowText(s, row));
}

class ScreenPreview : public testing::InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    testing::ResetUserInterface();
    const fs::path screens = dir_ / "c" / "Screens";
    fs::create_directories(screens);
    ::setenv("FESTRA_DRIVE_C", (dir_ / "c").c_str(), 1);
    Config = ConfigRecord{};
    Config.SourcePath = "C:\\SCREENS\\";
    Config.ArchiveFile = "HOLISCRN.ZIP";
    Config.AnsiFileType = "SCR";
    Config.AsciiFileType = "BBS";
    Config.GraphicFileType = "RIP";
    Config.BbsPackage = 2;  // Wildcat! 3.x: @CLS@
    std::ofstream(screens / "newyear.scr", std::ios::binary)
        << "\x1B[1;37;41m\xC9\xCD\xBB\x1B[0m\x1B[2;5HHappy";
    std::ofstream(screens / "NEWYEAR.BBS") << "old\r\n@CLS@\x1B[31mplain";
    testing::WriteZip(screens / "HoliScrn.Zip",
                      {{"XMAS.SCR", "\x1B[5;1H\x1B[32mMerry"}, {"OLD.SCR", "?", 9}});
    // Whatever the list showed before.
    for (int row = 1; row <= 25; ++row)
      WriteAt(1, row, 80, "list row " + std::to_string(row), 0x1F);
    before_ = Screen;
  }
  void TearDown() override {
    ::unsetenv("FESTRA_DRIVE_C");
    InScratchDir::TearDown();
  }

  ScreenBuffer before_;
};

TEST_F(ScreenPreview, ShowsTheScreenUntilAnyKeyAndPutsTheOldOneBack) {
  const struct {
    const char* name;
    std::uint16_t key;
    std::function<void(const ScreenBuffer&)> check;
  } cases[] = {
      {"NEWYEAR.SCR", KeyEsc,
       [](const ScreenBuffer& s) {
         EXPECT_EQ(s.RowBytes(1, 1, 3), "\xC9\xCD\xBB");
         EXPECT_EQ(s.Attr(1, 1), 0x4F);
         EXPECT_EQ(Row(s, 2), "    Happy");
         EXPECT_EQ(s.Attr(5, 2), 0x07);
         EXPECT_EQ(TrimLeft(Row(s, 25)), "ANSI NEWYEAR.SCR (Tab)") << "it has an ASCII form too";
       }},
      {"newyear.bbs", 'x',
       [](const ScreenBuffer& s) {
         EXPECT_EQ(Row(s, 1), "\u2190[31mplain") << "ASCII: after @CLS@, ESC as it is";
         EXPECT_EQ(Row(s, 2), "");
       }},
      {"xmas.scr", KeyEnter,
       [](const ScreenBuffer& s) {
         EXPECT_EQ(Row(s, 5), "Merry") << "from the archive";
         EXPECT_EQ(s.Attr(1, 5), 0x02);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal term;
    term.Check(c.check).Key(c.key);
    ShowScreenFile(c.name);
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Screen, before_) << "the list is back as it was";
  }
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) { EXPECT_EQ(Row(s, 2), "    Happy"); }).LeftClick(40, 12);
  ShowScreenFile("NEWYEAR.SCR");
  EXPECT_EQ(Screen, before_) << "a click ends it too";
}

TEST_F(ScreenPreview, ScreensThatCannotBeShownAreNamedInAMessage) {
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"HD3074.SCR", "Screen file HD3074.SCR not found!"},
      {"", "Screen file (none) not found!"},
      {"NEWYEAR.RIP", "NEWYEAR.RIP is a graphic (RIP) screen: it cannot be shown here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal term;
    ExpectMessage(term, c.message);
    ShowScreenFile(c.name);
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Screen, before_);
  }
  {
    // Cut off its end record: every member is still whole, but PKUNZIP and
    // the swapper cannot unpack the archive, so neither does the preview.
    const fs::path zip = dir_ / "c" / "Screens" / "HoliScrn.Zip";
    fs::resize_file(zip, fs::file_size(zip) - 22);
    ScriptedTerminal term;
    ExpectMessage(term, "HOLISCRN.ZIP: damaged ZIP archive: its central directory is missing");
    ShowScreenFile("XMAS.SCR");
    EXPECT_TRUE(term.ScriptDone());
  }
  {
    testing::WriteZip(dir_ / "c" / "Screens" / "HoliScrn.Zip", {{"XMAS.SCR", "Merry"}});
    UseArchiveLibraryForTests("libarchive-festra-absent.so.13");
    ScriptedTerminal term;
    // The whole message, which two lines of its box hold.
    term.Check([](const ScreenBuffer& s) {
          EXPECT_EQ(
              TrimRight(Row(s, 10).substr(0, Row(s, 10).size() - 3)),
              "\u2551     HOLISCRN.ZIP: needs libarchive-festra-absent.so.13 (Debian package");
          EXPECT_NE(Row(s, 11).find(" libarchive13) "), std::string::npos) << Row(s, 11);
        })
        .Key(KeyEsc);
    ShowScreenFile("XMAS.SCR");
    UseArchiveLibraryForTests("");
    EXPECT_TRUE(term.ScriptDone());
  }
  ::unsetenv("FESTRA_DRIVE_C");
  ScriptedTerminal term;
  ExpectMessage(term, "NEWYEAR.SCR: drive C: is not mapped: set FESTRA_DRIVE_C");
  ShowScreenFile("NEWYEAR.SCR");
  EXPECT_EQ(Screen, before_);
}

TEST_F(ScreenPreview, AMessageLongerThanItsBoxIsCutAtAWord) {
  // The text on the two lines of the box, joined.
  auto boxText = [](const ScreenBuffer& s) {
    std::string text;
    for (const int row : {10, 11}) {
      const std::string r = Row(s, row);
      const auto from = r.find("\u2551"), to = r.rfind("\u2551");
      if (from == std::string::npos || to == from) continue;
      const std::string inside = Trim(r.substr(from + 3, to - from - 3));
      if (inside.empty() || inside == "press any key to continue") continue;
      text += (text.empty() ? "" : " ") + inside;
    }
    return text;
  };
  // An end record that points past its central directory, a member in a
  // method libarchive names at length, a network path.
  auto elsewhere = testing::ZipBytes({{"XMAS.SCR", "Merry"}});
  elsewhere[elsewhere.size() - 6] += 1;
  const struct {
    std::string sourcePath;
    std::vector<std::uint8_t> zip;
    std::string name, message;
  } cases[] = {
      {"C:\\SCREENS\\", elsewhere, "XMAS.SCR",
       "HOLISCRN.ZIP: damaged ZIP archive: its end record does not point to its..."},
      {"C:\\SCREENS\\", testing::ZipBytes({{"OLD.SCR", "?", 9}}), "OLD.SCR",
       "OLD.SCR in HOLISCRN.ZIP cannot be read: Unsupported ZIP compression method..."},
      {"\\\\SERVER\\SCREENS\\",
       {},
       "NEWYEAR.SCR",
       "NEWYEAR.SCR: a network (UNC) path is not mapped: give it with a drive letter..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config.SourcePath = c.sourcePath;
    std::ofstream(dir_ / "c" / "Screens" / "HoliScrn.Zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.zip.data()),
               static_cast<std::streamsize>(c.zip.size()));
    ScriptedTerminal term;
    term.Check([&](const ScreenBuffer& s) { EXPECT_EQ(boxText(s), c.message); }).Key(KeyEsc);
    ShowScreenFile(c.name);
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Screen, before_);
  }
}

TEST_F(ScreenPreview, ALongScreenPagesWithASignThatMoreFollows) {
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "@0E@line " + std::to_string(i) + "\r\n";
  std::ofstream(dir_ / "c" / "Screens" / "LONG.SCR", std::ios::binary) << lines;
  auto shows = [](int first, const std::string& sign) {
    return [=](const ScreenBuffer& s) {
      EXPECT_EQ(Row(s, 1), "line " + std::to_string(first));
      EXPECT_EQ(s.Attr(1, 1), 0x0E) << "Wildcat!'s colour code";
      EXPECT_EQ(Row(s, 25).substr(0, 7), "line " + std::to_string(first + 24));
      EXPECT_EQ(TrimLeft(Row(s, 25).substr(7)), sign);
    };
  };
  ScriptedTerminal term;
  term.Check(shows(1, "rows 1-25 of 40 \u2193 PgUp/PgDn"))
      .Key(KeyPgDn)
      .Check(shows(16, "rows 16-40 of 40 \u2191 PgUp/PgDn"))
      .Key(KeyPgDn)  // at the end: refused
      .Key(KeyDown)
      .Check(shows(16, "rows 16-40 of 40 \u2191 PgUp/PgDn"))
      .Key(KeyUp)
      .Check(shows(15, "rows 15-39 of 40 \u2191\u2193 PgUp/PgDn"))
      .Key(KeyPgUp)
      .Check(shows(1, "rows 1-25 of 40 \u2193 PgUp/PgDn"))
      .Key(KeyUp)
      .Key(KeyDown)
      .Check(shows(2, "rows 2-26 of 40 \u2191\u2193 PgUp/PgDn"))
      .Key(KeyEsc);
  ShowScreenFile("long.scr");
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(term.ErrorBeeps(), 3);
  EXPECT_EQ(Screen, before_);

  for (const std::uint16_t key : {KeyPgDn, KeyTab, KeyDown}) {
    ScriptedTerminal shortOne;
    shortOne.Check([](const ScreenBuffer& s) { EXPECT_EQ(Row(s, 25), ""); }).Key(key);
    ShowScreenFile("XMAS.SCR");
    EXPECT_TRUE(shortOne.ScriptDone()) << "one form of 25 rows: every key gives the list back";
    EXPECT_EQ(Screen, before_);
  }
}

TEST_F(ScreenPreview, TabShowsEachFormOfTheScreenThatExists) {
  Config.GraphicSupport = 1;
  Config.BbsPackage = 3;  // Renegade: %CL, pipe codes
  std::ofstream(dir_ / "c" / "Screens" / "NEWYEAR.BBS") << "old\r\n%CL|14plain";
  testing::WriteZip(dir_ / "c" / "Screens" / "HoliScrn.Zip",
                    {{"NEWYEAR.RIP", "!|1K|#|#|#"}, {"XMAS.SCR", "x"}});
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
        EXPECT_EQ(Row(s, 2), "    Happy");
        EXPECT_EQ(TrimLeft(Row(s, 25)), "ANSI NEWYEAR.SCR (Tab)");
        EXPECT_EQ(s.Attr(80, 25), 0x70);
      })
      .Key(KeyTab)
      .Check([](const ScreenBuffer& s) {
        EXPECT_EQ(Row(s, 1), "plain") << "ASCII: no colour, and the codes gone";
        EXPECT_EQ(s.Attr(1, 1), 0x07);
        EXPECT_EQ(TrimLeft(Row(s, 25)), "ASCII NEWYEAR.BBS (Tab)");
      })
      .Key(KeyTab)
      .Check([](const ScreenBuffer& s) {
        EXPECT_EQ(Trim(Row(s, 12)),
                  "NEWYEAR.RIP is a graphic (RIP) screen: it cannot be shown here");
        EXPECT_EQ(TrimLeft(Row(s, 25)), "graphic NEWYEAR.RIP (Tab)") << "from the archive";
      })
      .Key(KeyTab)
      .Check([](const ScreenBuffer& s) { EXPECT_EQ(Row(s, 2), "    Happy"); })
      .Key('q');
  ShowScreenFile("NEWYEAR.SCR");
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(Screen, before_);
}

TEST_F(ScreenPreview, ShrunkAndImplodedScreensOfPkzip1AreShown) {
  for (const char* zip : {"HWSHRINK.ZIP", "HWIMPODE.ZIP"}) {
    SCOPED_TRACE(zip);
    const auto bytes =
        testing::Base64FileBytes(std::string(FESTRA_ARCHIVE_TEST_DATA) + "/" + zip + ".b64");
    std::ofstream(dir_ / "c" / "Screens" / "HoliScrn.Zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ScriptedTerminal term;
    term.Check([](const ScreenBuffer& s) {
          EXPECT_EQ(Row(s, 1).substr(0, 21), "Parturient eu posuere");
          EXPECT_TRUE(Row(s, 25).ends_with(" rows 1-25 of 1000+ \u2193 PgUp/PgDn"))
              << "81 KB of text, drawn to 1,000 rows, and more that is not: " << Row(s, 25);
        })
        .Key(KeyEsc);
    ShowScreenFile("testdat3.txt");
    EXPECT_TRUE(term.ScriptDone());
    EXPECT_EQ(Screen, before_);
  }
}

TEST(ClearScreenCode, EachPackageHasItsOwn) {
  const char* codes[] = {"", "", "@CLS@", "%CL", "\x1B[2J", "@cls@", "{CS", ""};
  for (std::uint8_t package = 0; package <= 7; ++package) {
    ConfigRecord config;
    config.BbsPackage = package;
    EXPECT_EQ(ClearScreenCode(config), codes[package]) << int(package);
  }
}

}  // namespace
}  // namespace festra
