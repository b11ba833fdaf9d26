// festra --list and --csv on the largest FESTRA.DAT (1,023 holidays, every
// kind of rule, the moveable feasts among them), each run a whole process
// from its start to its exit with standard output to /dev/null: what a cron
// job or a web page pays for the list.
// Usage: festra_listing_bench --festra PATH [--runs N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "holidays/holiday_record.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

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

// One run of festra with `args`, from spawn to exit, in ms; negative on failure.
double TimedRun(const std::string& festra, const std::vector<std::string>& args) {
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
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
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
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } const cases[] = {
      {"--list, file order", {"--list", "-d", dir.string(), "-y", "2026"}},
      {"--list --sort name", {"--list", "-d", dir.string(), "-y", "2026", "-s", "name"}},
      {"--csv --sort date", {"--csv", "-d", dir.string(), "-y", "2026", "-s", "date"}},
      {"--version (start and exit alone)", {"--version"}},
  };
  bool ok = true;
  std::printf("1,023 holidays, festra as a whole process (median / max of %d runs, ms):\n", runs);
  for (const Case& c : cases) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
      const double t = TimedRun(festra, c.args);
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
