// festra --check on the largest FESTRA.DAT (1,023 holidays, all switched On)
// with the screens where the swapper looks for them: 1,000 in a ZIP archive
// of deflated members and 23 extracted, on a DOS drive that FESTRA_DRIVE_C
// maps. Each run is a whole process from its start to its exit with standard
// output to /dev/null, as a cron job pays for it; --list on the same file for
// comparison.
// Usage: festra_check_bench --festra PATH [--runs N]
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "holidays/holiday_record.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Holidays = 1023;
constexpr int Archived = 1000;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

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

// One run of festra with `args`, from spawn to exit, in ms; negative when it
// fails or ends with another exit code than `expect`.
double TimedRun(const std::string& festra, const std::vector<std::string>& args, int expect) {
  std::vector<std::string> text = {festra};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int err = posix_spawn(&pid, festra.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == expect ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string festra;
  int runs = 21;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--festra") == 0 && i + 1 < argc) {
      festra = fs::absolute(argv[++i]).string();
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s --festra PATH [--runs N]\n", argv[0]);
      return 2;
    }
  }
  if (festra.empty()) {
    std::fprintf(stderr, "usage: %s --festra PATH [--runs N]\n", argv[0]);
    return 2;
  }
  const fs::path dir = MakeWorkDir();
  if (dir.empty()) return 1;
  ::setenv("FESTRA_DRIVE_C", (dir / "c").c_str(), 1);
  const std::string data = (dir / "data").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int expect;
  } const cases[] = {
      {"--check", {"--check", "-d", data}, 0},
      {"--check --verbose", {"--check", "--verbose", "-d", data}, 0},
      {"--list (for comparison)", {"--list", "-d", data, "-y", "2026"}, 0},
      {"--version (start and exit alone)", {"--version"}, 0},
  };
  bool ok = true;
  std::printf(
      "1,023 holidays, 1,000 screens archived and 23 extracted, festra as a whole process\n"
      "(median / max of %d runs, ms):\n",
      runs);
  for (const Case& c : cases) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
      const double t = TimedRun(festra, c.args, c.expect);
      if (t < 0) {
        std::fprintf(stderr, "%s: festra failed\n", c.what);
        ok = false;
        break;
      }
      ms.push_back(t);
    }
    std::printf("  %-34s %7.2f / %7.2f\n", c.what, Median(ms), Max(ms));
  }
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
