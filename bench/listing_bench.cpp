// festra --list and --csv on the largest FESTRA.DAT (1,023 holidays, every
// kind of rule, the moveable feasts among them), each run a whole process
// from its start to its exit with standard output to /dev/null: what a cron
// job or a web page pays for the list.
// Usage: festra_listing_bench --festra PATH [--runs N]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/whole_process.h"
#include "holidays/holiday_record.h"

namespace fs = std::filesystem;

namespace {

// 1,023 holidays in no order: Constant and Variable ones, the fourteen table
// holidays and a Friday-the-13th one.
fs::path MakeWorkDir() {
  std::string pattern = (fs::temp_directory_path() / "festra-listing-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  const fs::path dir = pattern;
  std::ofstream dat(dir / "FESTRA.DAT", std::ios::binary);
  std::uint32_t seed = 4711;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < 1023; ++i) {
    festra::HolidayRecord r;
    char name[32];
    std::snprintf(name, sizeof name, "%c%c Holiday %04u", 'A' + static_cast<int>(next() % 26),
                  'a' + static_cast<int>(next() % 26), next() % 10000);
    r.Name = name;
    r.ScreenFileName = "HD" + std::to_string(10000 + i) + ".BBS";
    r.Month = static_cast<std::uint16_t>(next() % 12 + 1);
    r.OnOffSwitch = static_cast<std::uint8_t>(next() % 2);
    if (i % 70 == 5 || i == 1000) {
      r.Type = festra::HolidayInternal;
      if (i == 1000) r.ScreenFileName = "HD3074.BBS";
    } else if (i % 4 == 3) {
      r.Type = festra::HolidayVariable;
      r.Day = static_cast<std::uint16_t>(next() % 7);
      r.Week = static_cast<std::uint16_t>(next() % 5 + 1);
    } else {
      r.Type = festra::HolidayConstant;
      r.Day = static_cast<std::uint16_t>(next() % 28 + 1);
    }
    const auto bytes = festra::EncodeHoliday(r);
    dat.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  std::string festra;
  int runs = 21;
  if (!festra::bench::ReadFestraAndRuns(argc, argv, festra, runs)) return 2;
  const fs::path dir = MakeWorkDir();
  if (dir.empty()) return 1;
  const std::vector<festra::bench::ProcessCase> cases = {
      {"--list, file order", {"--list", "-d", dir.string(), "-y", "2026"}},
      {"--list --sort name", {"--list", "-d", dir.string(), "-y", "2026", "-s", "name"}},
      {"--csv --sort date", {"--csv", "-d", dir.string(), "-y", "2026", "-s", "date"}},
      {"--version (start and exit alone)", {"--version"}},
  };
  std::printf("1,023 holidays, festra as a whole process (median / max of %d runs, ms):\n", runs);
  const bool ok = festra::bench::TimeCases(festra, cases, runs);
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
