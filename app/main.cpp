// festra: the maintenance program of the Festra! holiday screen swapper.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/festra_app.h"
#include "platform/clock.h"

namespace {

const char* const Usage = "usage: festra [--help | --version]";

void PrintHelp() {
  std::printf(
      "%s\n\n"
      "Festra! Database Management keeps the data files of the Festra! holiday\n"
      "screen swapper in the current directory: FESTRA.DAT (holidays), FESTRA.INI\n"
      "(configuration), FESTRA.SWP (swap database) and the printer set-up.\n\n"
      "Settings:\n"
      "  FESTRA_TODAY=YYYY-MM-DD  the date whose year the holiday dates are shown for\n"
      "  NO_COLOR                 use the monochrome colours\n",
      Usage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      PrintHelp();
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("festra %s\n", FESTRA_VERSION);
      return 0;
    }
    std::fprintf(stderr, "festra: unknown argument '%s'; %s\n", argv[1], Usage);
    return 2;
  }
  std::string error;
  const festra::DateRecord today = festra::ReadToday(error);
  if (!error.empty()) {
    std::fprintf(stderr, "festra: %s\n", error.c_str());
    return 2;
  }
  // The real terminal comes with the terminal layer.
  (void)today;
  std::fprintf(stderr, "festra: no terminal layer yet\n");
  return 1;
}
