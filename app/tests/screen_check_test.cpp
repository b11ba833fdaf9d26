// festra --check in the process: a drive tree made here, screens extracted
// and archived (ZIP files written by the test), the target paths of
// FESTRA.SWP, and the files and archives that stop the check.
#include "app/screen_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "holidays/holiday_record.h"
#include "platform/archive/zip_archive.h"
#include "swap/swap_record.h"
#include "tests/support/holiday_fixtures.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/zip_writer.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using testing::DatBytes;
using testing::Holiday;
using testing::WriteBytes;
using testing::WriteZip;

// Code page 437's é as UTF-8; everything else as it is.
std::string ToUtf8(std::string_view cp437) {
  std::string out;
  // The name "F\x82te" of four bytes becomes five, since é takes two bytes in UTF-8.
  for (const char c : cp437) out += c == '\x82' ? std::string("\xC3\xA9") : std::string(1, c);
  return out;
}

// libarchive's words for a member it cannot unpack, as this version says them.
std::string OldMethodReason() {
  const ArchiveScan scan = ScanZipArchive(testing::ZipBytes({{"OLD.SCR", "deflate64", 9}}),
                                          {.ReadData = [](std::string_view) { return true; }});
  // The text is fetched at run time, so the expected reports follow the libarchive installed. If
  // the scan gave no member, at() throws and the test fails instead of comparing with nothing.
  return scan.Members.at(0).Unreadable;
}

// Sets up one holiday for each outcome: New Year is extracted, Valentine archived, the flag day
// archived in its ASCII form alone, and Old Screen archived with a method that not every unpacker
// reads. Easter is given a last argument of 0 and has no screen anywhere, yet no report names it,
// because holidays switched Off are not checked.
class ScreenCheck : public testing::InScratchDir {
 protected:
  void SetUp() override {
    // The base goes first, as dir_ belongs to it. The last test calls SetUp again for each of its
    // cases, so whatever a case spoils must be set anew here.
    InScratchDir::SetUp();
    // The case of these names differs on purpose from the DOS path in config_.SourcePath, as do
    // the names of the archive and of newyear.scr: the check must find them as DOS would, without
    // regard to case.
    screens_ = dir_ / "c" / "wc30" / "Event1" / "SCREENS";
    fs::create_directories(screens_);
    fs::create_directories(dir_ / "c" / "BBS" / "display");
    ::setenv("FESTRA_DRIVE_C", (dir_ / "c").c_str(), 1);
    ::unsetenv("FESTRA_DRIVE_D");
    config_.SourcePath = "C:\\WC30\\EVENT1\\SCREENS\\";
    config_.ArchiveFile = "HOLISCRN.ZIP";
    config_.AnsiFileType = "SCR";
    config_.AsciiFileType = "BBS";
    config_.GraphicFileType = "RIP";
    holidays_ = {
        Holiday("New Year", HolidayConstant, 1, 1, 0, 0, "NEWYEAR.SCR"),
        Holiday("Valentine", HolidayConstant, 2, 14, 0, 0, "VALENTIN.SCR"),
        Holiday("F\x82te du drapeau", HolidayConstant, 6, 14, 0, 0, "FLAG.SCR"),
        Holiday("Easter", HolidayInternal, 0, 0, 0, 0, "EASTER.SCR", 0),
        Holiday("Old Screen", HolidayConstant, 3, 1, 0, 0, "OLD.SCR"),
    };
    Put(screens_ / "newyear.scr");
    Put(screens_ / "NEWYEAR.BBS");
    // The 9 is the ZIP method number of OLD.SCR, which the reports call deflate64; its data is
    // plain text that no unpacker gets to read.
    WriteZip(screens_ / "HoliScrn.zip",
             {{"Valentin.scr", "\x1B[2JLove"}, {"FLAG.BBS", "Flag"}, {"OLD.SCR", "deflate64", 9}});
    // Target 1 has its directory, target 2 lies on the unmapped drive D, and target 3 lies there
    // too but is switched Off, so it must not appear in a report.
    swap_.Target(1) = Target("NEWS", "C:\\BBS\\DISPLAY\\", 1);
    swap_.Target(2) = Target("BULLET", "D:\\GEN\\", 1);
    swap_.Target(3) = Target("OFF", "D:\\NOWHERE\\", 0);
  }
  // The environment belongs to the whole process, so a mapping left behind would reach later
  // tests.
  void TearDown() override {
    ::unsetenv("FESTRA_DRIVE_C");
    InScratchDir::TearDown();
  }

  static void Put(const fs::path& path) { std::ofstream(path) << "screen"; }

  static TargetFileRecord Target(std::string name, std::string path, std::uint8_t on) {
    TargetFileRecord t;
    t.TargetName = std::move(name);
    t.TargetPath = std::move(path);
    t.OnOffSwitch = on;
    return t;
  }

  // Writes the three data files under relative names into the current directory, where
  // CheckScreens reads them. A test that removes or spoils one calls this first and then
  // CheckScreens itself, since Run would write the file again.
  void WriteFiles() {
    const ConfigBytes ini = EncodeConfigRecord(config_);
    WriteBytes("FESTRA.INI", {ini.begin(), ini.end()});
    WriteBytes("FESTRA.DAT", DatBytes(holidays_));
    std::vector<std::uint8_t> swp(SwapDatabaseSize);
    // The span has a fixed length, so the vector must have exactly SwapDatabaseSize bytes; any
    // other size is undefined behaviour.
    EncodeSwapDatabase(swap_, std::span<std::uint8_t, SwapDatabaseSize>(swp));
    WriteBytes("FESTRA.SWP", swp);
  }

  CheckResult Run(bool verbose = false) {
    WriteFiles();
    return CheckScreens({.Verbose = verbose, .DirectoryShown = ""}, ToUtf8);
  }

  fs::path screens_;
  // These records are the source of the data files: a change to them counts from the next
  // WriteFiles or Run.
  ConfigRecord config_;
  std::vector<HolidayRecord> holidays_;
  SwapDatabase swap_;
};

// Without Verbose, screens and directories that are found get no line. FLAG.SCR stays missing
// although its ASCII form is archived, while OLD.SCR counts as present and gets notes only. The
// unmapped drive of a target is one more missing line with exit code 1; an unmapped drive in the
// source path stops the whole check instead.
TEST_F(ScreenCheck, NamesWhatIsMissingWithNotesOfTheOtherForms) {
  const CheckResult r = Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Out,
            "missing   FLAG.SCR      F\xC3\xA9te du drapeau\n"
            "note      FLAG.BBS      F\xC3\xA9te du drapeau: the ASCII form, archived in "
            "HOLISCRN.ZIP\n"
            "note      OLD.SCR       Old Screen: cannot be read from HOLISCRN.ZIP here: " +
                OldMethodReason() +
                "\n"
                "note      OLD.SCR       Old Screen: stored with deflate64, which PKUNZIP 2.04g "
                "cannot read\n"
                "missing   target BULLET D:\\GEN\\: drive D: is not mapped: set FESTRA_DRIVE_D\n");
}

TEST_F(ScreenCheck, VerboseTellsWhereEachScreenAndTargetPathIs) {
  // Brings the .RIP form into the search, hence the notes about the graphic form. Verbose also
  // tells of other forms that are absent, which the test above shows to be left out otherwise.
  config_.GraphicSupport = 1;
  // Extracted files are shown with their path and spelling on disk, archived ones with the
  // archive's name as configured.
  const std::string dir = screens_.string() + "/";
  const CheckResult r = Run(true);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out,
            "extracted NEWYEAR.SCR   New Year: " + dir + "newyear.scr\n" +
                "note      NEWYEAR.BBS   New Year: the ASCII form, extracted " + dir +
                "NEWYEAR.BBS\n"
                "note      NEWYEAR.RIP   New Year: the graphic form is missing\n"
                "archived  VALENTIN.SCR  Valentine: in HOLISCRN.ZIP\n"
                "note      VALENTIN.BBS  Valentine: the ASCII form is missing\n"
                "note      VALENTIN.RIP  Valentine: the graphic form is missing\n"
                "missing   FLAG.SCR      F\xC3\xA9te du drapeau\n"
                "note      FLAG.BBS      F\xC3\xA9te du drapeau: the ASCII form, archived in "
                "HOLISCRN.ZIP\n"
                "note      FLAG.RIP      F\xC3\xA9te du drapeau: the graphic form is missing\n"
                "archived  OLD.SCR       Old Screen: in HOLISCRN.ZIP\n"
                "note      OLD.SCR       Old Screen: cannot be read from HOLISCRN.ZIP here: " +
                OldMethodReason() +
                "\n"
                "note      OLD.SCR       Old Screen: stored with deflate64, which PKUNZIP 2.04g "
                "cannot read\n"
                "note      OLD.BBS       Old Screen: the ASCII form is missing\n"
                "note      OLD.RIP       Old Screen: the graphic form is missing\n"
                "found     target NEWS   C:\\BBS\\DISPLAY\\: " +
                (dir_ / "c/BBS/display").string() +
                "\n"
                "missing   target BULLET D:\\GEN\\: drive D: is not mapped: set FESTRA_DRIVE_D\n");
}

TEST_F(ScreenCheck, NothingMissingIsExitZeroWithoutArchiveOrSwapFile) {
  // With no archive configured, the missing ZIP file is no error; with one configured, it stops
  // the check with DOS error 2.
  config_.ArchiveFile.clear();
  holidays_ = {holidays_[0], holidays_[3]};
  WriteFiles();
  // Without FESTRA.SWP there are no targets to check, and that is no error either.
  fs::remove("FESTRA.SWP");
  fs::remove(screens_ / "HoliScrn.zip");
  const CheckResult r = CheckScreens({}, ToUtf8);
  EXPECT_EQ(r.ExitCode, 0) << r.Error;
  EXPECT_EQ(r.Out, "");
  EXPECT_FALSE(fs::exists("FESTRA.SWP")) << "the check writes nothing";
}

TEST_F(ScreenCheck, MembersNobodyCanUnpackAreMissingWithTheReason) {
  auto zip = testing::ZipBytes({{"Valentin.scr", "Love"},
                                {"FLAG.SCR", "Flag"},
                                {"OLD.SCR", "reduced", 5},
                                {"EASTER.SCR", "Eggs"}});
  // A local header has 30 bytes before the name and "Valentin.scr" has 12, so the data starts at
  // 42 and this changes the "o" of "Love".
  zip[30 + 12 + 1] ^= 0xFF;  // a byte of Valentin.scr's data: its CRC no longer matches
  // Counts back from the end: 22 bytes of end record, then four central headers of 46 bytes with
  // names of 12, 8, 7 and 10, in all 243. Adding, renaming or reordering members means doing these
  // sums again.
  const std::size_t directory = zip.size() - 22 - (4 * 46 + 12 + 8 + 7 + 10);
  const std::size_t flagLocal = 30 + 12 + 4, flagCentral = directory + 46 + 12;
  // Bit 0 of the flags means encrypted; the flags are at offset 6 in a local header and at 8 in a
  // central one.
  zip[flagLocal + 6] = 1;  // FLAG.SCR encrypted, in both headers
  zip[flagCentral + 8] = 1;
  WriteBytes((screens_ / "HoliScrn.zip").string(), zip);
  // Moves target 2 to a directory that exists, so that the report below holds screens alone.
  swap_.Target(2) = Target("BULLETIN", "C:\\BBS\\DISPLAY\\", 1);
  swap_.Target(4) = Target("BULLETS", "C:\\BBS\\DISPLAY\\", 1);
  const CheckResult r = Run();
  EXPECT_EQ(r.ExitCode, 1);
  // The two CRC values are copied from the report itself, so the wording around them is tested and
  // not their digits. Damaged or encrypted members count as missing, but OLD.SCR, whose method is
  // merely unsupported here, gets a note.
  EXPECT_EQ(r.Out,
            "missing   VALENTIN.SCR  Valentine: cannot be unpacked from HOLISCRN.ZIP: ZIP bad "
            "CRC: 0x" +
                r.Out.substr(r.Out.find("0x") + 2, 8) + " should be 0x" +
                r.Out.substr(r.Out.find("should be 0x") + 12, 8) +
                "\n"
                "missing   FLAG.SCR      F\xC3\xA9te du drapeau: cannot be unpacked from "
                "HOLISCRN.ZIP: it is encrypted\n"
                "note      OLD.SCR       Old Screen: cannot be read from HOLISCRN.ZIP here: stored "
                "with reduce, which no unpacker on this machine reads\n");
  const CheckResult all = Run(true);
  EXPECT_NE(all.Out.find("found     target BULLETIN C:\\BBS\\DISPLAY\\: "), std::string::npos)
      << "whole target names\n"
      << all.Out;
  EXPECT_NE(all.Out.find("found     target BULLETS C:\\BBS\\DISPLAY\\: "), std::string::npos);
}

TEST_F(ScreenCheck, NoControlByteReachesTheReport) {
  // A source path with a NUL and an ESC kept by the reader of counted texts:
  // it ends at the NUL, and ".." never climbs above the drive.
  config_.SourcePath = std::string("C:\\..\0\x1B[2J", 8);
  holidays_ = {Holiday("New Year", HolidayConstant, 1, 1, 0, 0, "NEW\x1B[2J.SCR")};
  swap_.Target(1) = Target("NE\x07WS", "C:\\BBS\\DISPLAY\\\x1B", 1);
  config_.ArchiveFile.clear();
  const CheckResult r = Run(true);
  EXPECT_EQ(r.ExitCode, 1) << r.Error;
  for (const char c : r.Out) {
    // The cast matters where char is signed: bytes of UTF-8 text would be negative there and pass
    // for control bytes.
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << int(c) << "\n" << r.Out;
  }
  EXPECT_NE(r.Out.find("missing   NEW^[[2J.SCR"), std::string::npos) << r.Out;
  // The name column is padded to six by the stored bytes: NE, BEL and WS make five, so one blank
  // is added before the separating one, although ^G shows as two characters.
  EXPECT_NE(r.Out.find("target NE^GWS  C:\\BBS\\DISPLAY\\^[: no directory"), std::string::npos)
      << r.Out;
  // A source path that cannot be mapped ends the check with an error, where a missing screen would
  // give exit code 1.
  config_.SourcePath = "\\\\SERVER\\SCREENS\\";
  const CheckResult unc = Run();
  EXPECT_EQ(unc.ExitCode, 3);
  EXPECT_EQ(unc.Error,
            "festra: \\\\SERVER\\SCREENS\\: a network (UNC) path is not mapped: give it with a "
            "drive letter and set that drive's FESTRA_DRIVE_ variable (DOS error 3)");
}

TEST_F(ScreenCheck, AStoredScreenNameEndsAtItsFirstNulAsF3FindsIt) {
  // DOS opens the file by the name up to its NUL, and so does F3.
  holidays_ = {
      Holiday("Halloween", HolidayConstant, 10, 31, 0, 0, std::string("HAL\0OWEN.BBS", 12))};
  config_.ArchiveFile.clear();
  swap_ = SwapDatabase{};
  // The file bears just the part before the NUL, without an extension, while the report shows the
  // whole stored name with ^@.
  Put(screens_ / "HAL");
  const CheckResult r = Run(true);
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(r.Out.find("extracted HAL^@OWEN.BBS  Halloween: " + (screens_ / "HAL").string()),
            std::string::npos)
      << r.Out;
}

TEST_F(ScreenCheck, FilesThatStopTheCheckAreNamedWithTheirDosError) {
  // Each case in a directory of its own; {dir} stands for its screens.
  auto zip = [this] { return screens_ / "HoliScrn.zip"; };
  const struct {
    const char* what;
    std::function<void()> spoil;
    // Expected both as the exit code and as the number that ends the message.
    int code;
    // Compared as the beginning of the message, so a case can leave open the part whose wording
    // comes from elsewhere.
    std::string error;
  } cases[] = {
      {"no FESTRA.INI", [] { fs::remove("FESTRA.INI"); }, 2,
       "festra: DIR/FESTRA.INI: File Not Found! Start festra in DIR/ once to make it, then set it "
       "up in \"Configure Festra!\" (DOS error 2)"},
      {"no FESTRA.DAT", [] { fs::remove("FESTRA.DAT"); }, 2,
       "festra: DIR/FESTRA.DAT: File Not Found! (DOS error 2)"},
      {"FESTRA.SWP a directory",
       [] {
         // A directory of that name exists but cannot be read as a file, so this is an error,
         // unlike a FESTRA.SWP that is absent.
         fs::remove("FESTRA.SWP");
         fs::create_directory("FESTRA.SWP");
       },
       5, "festra: DIR/FESTRA.SWP: File Access Denied! (DOS error 5)"},
      {"drive C unmapped", [] { ::unsetenv("FESTRA_DRIVE_C"); }, 3,
       "festra: C:\\WC30\\EVENT1\\SCREENS\\: drive C: is not mapped: set FESTRA_DRIVE_C (DOS "
       "error 3)"},
      {"no archive", [&] { fs::remove(zip()); }, 2,
       "festra: {dir}/HOLISCRN.ZIP: File Not Found! (DOS error 2)"},
      {"truncated archive", [&] { fs::resize_file(zip(), 70); }, 100,
       "festra: {dir}/HoliScrn.zip: damaged ZIP archive: "},
      {"not an archive", [&] { std::ofstream(zip()) << "PK but no more"; }, 100,
       "festra: {dir}/HoliScrn.zip: it is no ZIP archive (DOS error 100)"},
      {"wrong central directory offset",
       [&] {
         auto bytes = testing::ZipBytes({{"Valentin.scr", "Love"}});
         // Six bytes from the end is the low byte of the central directory's offset, followed by
         // its other three and the two of the comment length. The offset 46 (30 + 12 + 4) becomes
         // 47.
         bytes[bytes.size() - 6] += 1;
         WriteBytes(zip().string(), bytes);
       },
       100,
       "festra: {dir}/HoliScrn.zip: damaged ZIP archive: its end record does not point to its "
       "central directory"},
      {"names that differ",
       [&] {
         auto bytes = testing::ZipBytes({{"Valentin.scr", "Love"}});
         // The central directory still says Valentin.scr, so the two names of the member disagree.
         bytes[30] = 'W';  // the local header's name
         WriteBytes(zip().string(), bytes);
       },
       100,
       "festra: {dir}/HoliScrn.zip: damaged ZIP archive: Valentin.scr: its local header gives "
       "another name (DOS error 100)"},
      {"no libarchive", [] { UseArchiveLibraryForTests("libarchive-festra-absent.so.13"); }, 2,
       "festra: {dir}/HoliScrn.zip: cannot read ZIP archives without "
       "libarchive-festra-absent.so.13 "
       "(Debian package libarchive13): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Also maps drive C again after the case that unmaps it.
    SetUp();
    WriteFiles();
    c.spoil();
    // DirectoryShown changes the messages about data files and not where they are read, so "DIR/"
    // need not exist.
    const CheckResult r = CheckScreens({.DirectoryShown = "DIR/"}, ToUtf8);
    // Done before the expectations and after every case, or the absent library's name would stay
    // set for tests that run later in this process.
    UseArchiveLibraryForTests("");
    EXPECT_EQ(r.ExitCode, c.code);
    EXPECT_EQ(r.Out, "");
    std::string error = c.error;
    if (const auto at = error.find("{dir}"); at != std::string::npos) {
      // 5 is the length of "{dir}", which stands at most once in each text.
      error.replace(at, 5, screens_.string());
    }
    EXPECT_EQ(r.Error.substr(0, error.size()), error);
    EXPECT_TRUE(r.Error.ends_with("(DOS error " + std::to_string(c.code) + ")")) << r.Error;
  }
}

}  // namespace
}  // namespace festra
