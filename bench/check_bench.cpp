// festra --check on the largest FESTRA.DAT (1,023 holidays, all switched On)
// with the screens where the swapper looks for them: 1,000 in a ZIP archive
// of deflated members and 23 extracted, on a DOS drive that FESTRA_DRIVE_C
// maps. Each run is a whole process from its start to its exit with standard
// output to /dev/null, as a cron job pays for it; --list on the same file for
// comparison.
// Usage: festra_check_bench --festra PATH [--runs N]
#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/whole_process.h"
#include "config/config_record.h"
#include "holidays/holiday_record.h"

namespace fs = std::filesystem;

namespace {

constexpr int Holidays = 1023;
constexpr int Archived = 1000;

// A screen of about 2 KB, as holiday screens are: colours, moves, box lines.
std::string Screen(int n) {
  std::string s = "\x1b[2J\x1b[1;33;44m";
  for (int row = 1; row <= 20; ++row) {
    s += "\x1b[" + std::to_string(row) + ";5H\xba Holiday " + std::to_string(n) + " line " +
         std::to_string(row) + " \x1b[0;3" + std::to_string(row % 8) + "m" +
         std::string(static_cast<std::size_t>(40 + n % 17), '\xb0') + "\xba";
  }
  return s + "\x1b[0m\r\n";
}

std::string ScreenName(int i) {
  return "HD" + std::to_string(10000 + i) + ".SCR";
}

bool WriteArchive(const fs::path& path) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_zip_set_compression_deflate(a);
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) return false;
  for (int i = 0; i < Archived; ++i) {
    const std::string data = Screen(i);
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, ScreenName(i).c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
    archive_write_header(a, e);
    archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
  }
  const bool ok = archive_write_close(a) == ARCHIVE_OK;
  archive_write_free(a);
  return ok;
}

// The data directory and drive C: beside it.
fs::path MakeWorkDir() {
  std::string pattern = (fs::temp_directory_path() / "festra-check-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  const fs::path dir = pattern;
  const fs::path screens = dir / "c" / "wc30" / "event1" / "screens";
  fs::create_directories(screens);
  fs::create_directories(dir / "data");
  std::ofstream dat(dir / "data" / "FESTRA.DAT", std::ios::binary);
  for (int i = 0; i < Holidays; ++i) {
    festra::HolidayRecord r;
    r.Name = "Holiday " + std::to_string(i);
    r.ScreenFileName = ScreenName(i);
    r.Type = festra::HolidayConstant;
    r.Month = static_cast<std::uint16_t>(i % 12 + 1);
    r.Day = static_cast<std::uint16_t>(i % 28 + 1);
    r.OnOffSwitch = 1;
    const auto bytes = festra::EncodeHoliday(r);
    dat.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (i >= Archived) std::ofstream(screens / ScreenName(i), std::ios::binary) << Screen(i);
  }
  festra::ConfigRecord config;
  config.SourcePath = "C:\\WC30\\EVENT1\\SCREENS\\";
  config.ArchiveFile = "HOLISCRN.ZIP";
  config.AnsiFileType = "SCR";
  config.AsciiFileType = "BBS";
  config.GraphicFileType = "RIP";
  const festra::ConfigBytes ini = festra::EncodeConfigRecord(config);
  std::ofstream(dir / "data" / "FESTRA.INI", std::ios::binary)
      .write(reinterpret_cast<const char*>(ini.data()), ini.size());
  if (!WriteArchive(screens / "holiscrn.zip")) return {};
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  std::string festra;
  int runs = 21;
  if (!festra::bench::ReadFestraAndRuns(argc, argv, festra, runs)) return 2;
  const fs::path dir = MakeWorkDir();
  if (dir.empty()) return 1;
  ::setenv("FESTRA_DRIVE_C", (dir / "c").c_str(), 1);
  const std::string data = (dir / "data").string();
  const std::vector<festra::bench::ProcessCase> cases = {
      {"--check", {"--check", "-d", data}, 0},
      {"--check --verbose", {"--check", "--verbose", "-d", data}, 0},
      {"--list (for comparison)", {"--list", "-d", data, "-y", "2026"}, 0},
      {"--version (start and exit alone)", {"--version"}, 0},
  };
  std::printf(
      "1,023 holidays, 1,000 screens archived and 23 extracted, festra as a whole process\n"
      "(median / max of %d runs, ms):\n",
      runs);
  const bool ok = festra::bench::TimeCases(festra, cases, runs);
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
