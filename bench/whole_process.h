// festra timed as a whole process, from its start to its exit, with standard
// input from and standard output to /dev/null: what a cron job or a web page
// pays for a listing or a check.
#pragma once

#include <string>
#include <vector>

namespace festra::bench {

struct ProcessCase {
  const char* what;
  std::vector<std::string> args;
  int expect = 0;  // the exit code of a run that went well
};

// One run of `festra` with `args`, in ms; negative when it cannot be started
// or ends with another exit code than `expect`.
double TimedRun(const std::string& festra, const std::vector<std::string>& args, int expect = 0);

// Reads `--festra PATH [--runs N]`; false, with the usage on standard error,
// when they are wrong or PATH is missing.
bool ReadFestraAndRuns(int argc, char** argv, std::string& festra, int& runs);

// Runs each case `runs` times and prints its median and slowest time on a
// line of its own; false when a run failed (that case stops there).
bool TimeCases(const std::string& festra, const std::vector<ProcessCase>& cases, int runs);

}  // namespace festra::bench
