// The ZIP archive of the holiday screens as --check and F3 find it in the
// source path: listed through libarchive, the members' data read and drawn as
// ANSI and as ASCII screens, the first member looked up as F3 looks it up,
// and the check run on a FESTRA.DAT whose holiday uses it. The input itself
// is drawn as a screen file too.
// Input: a head byte (bits 0 to 2: the BBS package, bit 3: graphic support),
// then the archive.
#include <cstdint>
#include <string>

#include "app/screen_check.h"
#include "config/config_file.h"
#include "fuzz/fuzz_support.h"
#include "holidays/holiday_file.h"
#include "holidays/holiday_record.h"
#include "screens/screen_source.h"
#include "tui/bbs_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  InputReader in({data, size});
  const std::uint8_t head = in.Byte();
  const auto zip = in.Rest();

  ConfigRecord config;
  config.SourcePath = "";  // the data directory
  config.ArchiveFile = "HOLISCRN.ZIP";
  config.AnsiFileType = "SCR";
  config.AsciiFileType = "BBS";
  config.GraphicFileType = "RIP";
  config.BbsPackage = head & 7;
  config.GraphicSupport = (head >> 3) & 1;
  WriteFile("HOLISCRN.ZIP", zip);

  ScreenBuffer screen;
  for (const bool ansi : {true, false}) {
    DrawBbsScreen(
        zip, {.Ansi = ansi, .ClearCode = ClearScreenCode(config), .Codes = BbsCodes::None}, screen);
  }
  const ScreenArchive archive = ReadScreenArchive(
      "HOLISCRN.ZIP",
      {.ReadData = [](std::string_view) { return true; }, .KeepBytes = ScreenFileShownBytes});
  Check(archive.Error || archive.Problem.empty(), "a problem without an error");
  for (const ArchiveMember& member : archive.Scan.Members) {
    Check(member.DataRead, "a member's data was not read");
    Check(member.Data.size() <= ScreenFileShownBytes, "more data kept than asked for");
    Check(member.Unreadable.empty() || member.Data.empty(), "an unreadable member kept data");
    for (const bool ansi : {true, false}) {
      DrawBbsScreen(
          member.Data,
          {.Ansi = ansi, .ClearCode = ClearScreenCode(config), .Codes = BbsCodes::Wildcat}, screen);
    }
  }
  const std::string name =
      archive.Scan.Members.empty() ? std::string("A.SCR") : archive.Scan.Members[0].Name;
  const ScreenFile file = ReadScreenFile(config, name.substr(0, 12));
  Check(file.Problem.empty() || file.Bytes.empty(), "a screen both read and not");

  const ConfigBytes ini = EncodeConfigRecord(config);
  WriteFile(ConfigFileName, ini);
  HolidayRecord holiday;
  holiday.Name = "Fuzzed";
  holiday.ScreenFileName = name.substr(0, 12);
  holiday.OnOffSwitch = 1;
  holiday.Type = HolidayConstant;
  holiday.Month = 1;
  holiday.Day = 1;
  WriteFile(HolidayFileName, EncodeHoliday(holiday));
  const CheckResult result =
      CheckScreens({.Verbose = true}, [](std::string_view s) { return std::string(s); });
  Check(result.ExitCode == 0 || result.ExitCode == 1 || !result.Error.empty(),
        "a failed check without its line");
  return 0;
}
