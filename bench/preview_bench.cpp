// F3's time to show a long screen: what the preview does before it waits for
// its first key (the screen file and its other forms found and read, the
// screen drawn whole, its first 25 rows put on the screen), for a screen
// extracted in the source path beside the same screen archived in a ZIP
// archive of 1,000 deflated members, and for the longest text of the PKZIP
// 1.x test archive (81 KB, imploded), which unzip unpacks, beside the same
// text extracted. The terminal's drawing of the frame is not in it.
// Usage: festra_preview_bench [--runs N]
#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/run_figures.h"
#include "config/config_record.h"
#include "screens/screen_source.h"
#include "tests/support/zip_writer.h"
#include "tui/bbs_screen.h"

namespace fs = std::filesystem;

namespace {

constexpr int Members = 1000;
constexpr int LongRows = 200;

// A long ANSI screen of box lines and colours, 200 rows (about 20 KB).
std::string LongScreen() {
  std::string s = "\x1b[2J";
  for (int row = 1; row <= LongRows; ++row) {
    s += "\x1b[1;3" + std::to_string(row % 8) + ";44m\xba Row " + std::to_string(row) + " " +
         std::string(60, '\xb1') + " @1E@x@07@\xba\x1b[0m\r\n";
  }
  return s;
}

std::string ShortScreen(int n) {
  return "\x1b[2J\x1b[1;33;44mHoliday " + std::to_string(n) + std::string(1500, '\xb0') + "\r\n";
}

bool AddMember(archive* a, const std::string& name, const std::string& data) {
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, name.c_str());
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
  const bool ok =
      archive_write_header(a, e) == ARCHIVE_OK &&
      archive_write_data(a, data.data(), data.size()) == static_cast<la_ssize_t>(data.size());
  archive_entry_free(e);
  return ok;
}

bool WriteArchive(const fs::path& path) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_zip_set_compression_deflate(a);
  bool ok = archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
  for (int i = 0; ok && i < Members; ++i) {
    ok = AddMember(a, "HD" + std::to_string(10000 + i) + ".SCR", ShortScreen(i));
    if (i == Members / 2) ok = ok && AddMember(a, "ARCHIVED.SCR", LongScreen());
  }
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
}

// What F3 does for `name` before its first key; the rows drawn, 0 when the
// screen could not be had.
int ShowOnce(const festra::ConfigRecord& config, const std::string& name) {
  const auto files = festra::ReadScreenFiles(config, festra::ScreenFormNames(config, name));
  if (!files.front().Problem.empty()) return 0;
  const festra::BbsPicture picture = festra::DrawBbsPicture(
      files.front().Bytes, {.Ansi = festra::FormOf(config, name) == festra::ScreenForm::Ansi,
                            .ClearCode = festra::ClearScreenCode(config),
                            .Codes = festra::BbsCodes::Wildcat});
  festra::ScreenBuffer screen;
  festra::ShowBbsPicture(picture, 1, screen);
  return picture.Rows;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));
  std::string pattern = (fs::temp_directory_path() / "festra-preview-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  const fs::path screens = dir / "c" / "screens";
  fs::create_directories(screens);
  std::ofstream(screens / "EXTRACT.SCR", std::ios::binary) << LongScreen();
  std::ofstream(screens / "EXTRACT.BBS", std::ios::binary) << "plain form\r\n";
  if (!WriteArchive(screens / "HOLISCRN.ZIP")) return 1;
  const auto imploded =
      festra::testing::Base64FileBytes(fs::path(FESTRA_ARCHIVE_TEST_DATA) / "HWIMPODE.ZIP.b64");
  std::ofstream(screens / "OLD.ZIP", std::ios::binary)
      .write(reinterpret_cast<const char*>(imploded.data()),
             static_cast<std::streamsize>(imploded.size()));
  ::setenv("FESTRA_DRIVE_C", (dir / "c").c_str(), 1);

  festra::ConfigRecord config;
  config.SourcePath = "C:\\SCREENS\\";
  config.ArchiveFile = "HOLISCRN.ZIP";
  config.AnsiFileType = "SCR";
  config.AsciiFileType = "BBS";
  config.GraphicFileType = "RIP";
  config.BbsPackage = 2;
  festra::ConfigRecord old = config;
  old.ArchiveFile = "OLD.ZIP";
  old.AsciiFileType = "TXT";
  // The same 81 KB text extracted, for comparison.
  std::vector<std::uint8_t> text;
  {
    const auto files = festra::ReadScreenFiles(old, {"TESTDAT3.TXT"});
    text = files.front().Bytes;
  }
  std::ofstream(screens / "TESTDAT4.TXT", std::ios::binary)
      .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size()));

  const struct {
    const char* what;
    const festra::ConfigRecord& config;
    const char* name;
  } cases[] = {
      {"ANSI screen of 200 rows, extracted", config, "EXTRACT.SCR"},
      {"the same, archived among 1,000 deflated members", config, "ARCHIVED.SCR"},
      {"81 KB text, extracted", old, "TESTDAT4.TXT"},
      {"the same, imploded (PKZIP 1.x) through unzip", old, "TESTDAT3.TXT"},
  };
  std::printf("F3 until its first key (median / max of %d runs, ms):\n", runs);
  bool ok = true;
  for (const auto& c : cases) {
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
      const auto start = std::chrono::steady_clock::now();
      rows = ShowOnce(c.config, c.name);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    if (rows == 0) {
      std::printf("  %-50s cannot be shown\n", c.what);
      ok = false;
      continue;
    }
    std::printf("  %-50s %8.2f / %8.2f  (%d rows)\n", c.what, festra::bench::Median(ms),
                festra::bench::Max(ms), rows);
  }
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
