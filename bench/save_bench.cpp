// A save of the largest FESTRA.DAT (1,023 holidays, 65,472 bytes) through the
// real save function, both ways it can go: the atomic replace beside the file
// (one link) and the write in place with its journal (a second hard link
// keeps the file from being replaced). Each save is flushed to disk, so the
// figures are mostly the file system's flushes. Medians of the runs.
// Usage: festra_save_bench [--runs N] [--directory DIR]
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

#include "bench/run_figures.h"
#include "holidays/holiday_file.h"
#include "holidays/holiday_record.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using festra::bench::Median;

namespace {

std::vector<std::uint8_t> LargestDatabase() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < festra::HolidayMaxRecords; ++i) {
    festra::HolidayRecord h;
    h.Name = "Holiday " + std::to_string(i + 1);
    h.ScreenFileName = "HD" + std::to_string(1000 + i) + ".BBS";
    h.OnOffSwitch = 1;
    h.Type = festra::HolidayConstant;
    h.Month = static_cast<std::uint16_t>(i % 12 + 1);
    h.Day = static_cast<std::uint16_t>(i % 28 + 1);
    const auto encoded = festra::EncodeHoliday(h);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

// Median milliseconds of `runs` saves, alternating two contents so that each
// save changes the file.
double TimeSaves(int runs, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    festra::HolidayArray array;
    array.Bytes = i % 2 == 0 ? b : a;
    const auto start = Clock::now();
    festra::SaveHolidays(array);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(ms);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 41;
  std::string where = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--directory") == 0 && i + 1 < argc) where = argv[++i];
  }
  const fs::path dir = fs::path(where) / ("festra-save-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  if (::chdir(dir.c_str()) != 0) return 1;
  const std::vector<std::uint8_t> a = LargestDatabase();
  std::vector<std::uint8_t> b = a;
  for (std::size_t i = 1; i < b.size(); i += 64) b[i] ^= 0x20;
  std::ofstream(festra::HolidayFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
  const double atomic = TimeSaves(runs, a, b);
  fs::create_hard_link(festra::HolidayFileName, "SECOND.LNK");
  const double inPlace = TimeSaves(runs, a, b);
  std::printf("Save of FESTRA.DAT, 1,023 holidays (%zu bytes), median of %d:\n", a.size(), runs);
  std::printf("  atomic replace beside the file:  %.2f ms\n", atomic);
  std::printf("  in place, with its journal:      %.2f ms\n", inPlace);
  (void)::chdir("/");
  fs::remove_all(dir);
  return 0;
}
