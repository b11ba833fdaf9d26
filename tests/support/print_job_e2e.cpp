#include "tests/support/print_job_e2e.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace festra::testing {

namespace fs = std::filesystem;

void WriteBigHolidayFile(const fs::path& dir) {
  const std::vector<std::uint8_t> one = ReadBytes(dir / "FESTRA.DAT");
  ASSERT_EQ(one.size(), 37u * 64);
  std::vector<std::uint8_t> big;
  for (int i = 0; i < 27; ++i) big.insert(big.end(), one.begin(), one.end());
  WriteBytes(dir / "FESTRA.DAT", big);
}

bool BackInMenu(const e2e::PtySession& s) {
  return s.ContainsText("Print Holidays") && !s.ContainsText("Printing Print.Tmp") &&
         !s.ContainsText("press any key") && !s.ContainsText("Begin Printing");
}

bool GroupAlive(pid_t pgid) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    std::getline(in, line);
    const auto nameEnd = line.rfind(')');  // the command name may hold blanks
    if (nameEnd == std::string::npos) continue;
    std::istringstream rest(line.substr(nameEnd + 1));
    std::string state;
    pid_t parent = 0, group = 0;
    if (rest >> state >> parent >> group && group == pgid && state != "Z") return true;
  }
  return false;
}

bool GroupEnds(pid_t pgid, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (!GroupAlive(pgid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !GroupAlive(pgid);
}

}  // namespace festra::testing
