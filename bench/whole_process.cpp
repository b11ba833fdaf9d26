#include "bench/whole_process.h"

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

#include "bench/run_figures.h"

extern char** environ;

namespace festra::bench {

double TimedRun(const std::string& festra, const std::vector<std::string>& args, int expect) {
  using Clock = std::chrono::steady_clock;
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

bool ReadFestraAndRuns(int argc, char** argv, std::string& festra, int& runs) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--festra") == 0 && i + 1 < argc) {
      festra = std::filesystem::absolute(argv[++i]).string();
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      festra.clear();
      break;
    }
  }
  if (festra.empty()) std::fprintf(stderr, "usage: %s --festra PATH [--runs N]\n", argv[0]);
  return !festra.empty();
}

bool TimeCases(const std::string& festra, const std::vector<ProcessCase>& cases, int runs) {
  bool ok = true;
  for (const ProcessCase& c : cases) {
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
  return ok;
}

}  // namespace festra::bench
