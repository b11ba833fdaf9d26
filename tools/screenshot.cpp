// Takes pictures of festra's screens for the README: runs the real program in a
// pseudo-terminal, drives it with real key sequences, and writes what the
// emulated terminal shows as an SVG with the true colours and glyphs.
//
//   festra_screenshot OUTDIR
//
// runs in a scratch directory laid out with the sample data files (taken from
// FESTRA_SAMPLES) and writes OUTDIR/main-menu.svg, holiday-list.svg and
// printer-form.svg.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pty_session.h"
#include "tools/screen_svg.h"

namespace {

namespace fs = std::filesystem;
using festra::e2e::Millis;
using festra::e2e::PtyOptions;
using festra::e2e::PtySession;

// The PC's sixteen colours, in the terminal's (ANSI) order.
const char* const Palette[16] = {
    "#000000", "#AA0000", "#00AA00", "#AA5500", "#0000AA", "#AA00AA", "#00AAAA", "#AAAAAA",
    "#555555", "#FF5555", "#55FF55", "#FFFF55", "#5555FF", "#FF55FF", "#55FFFF", "#FFFFFF",
};

std::string Colour(int index, const char* fallback) {
  return index >= 0 && index < 16 ? Palette[index] : fallback;
}

void WriteSvg(const PtySession& s, const fs::path& file) {
  std::vector<std::vector<festra::tools::SvgCell>> rows(s.Rows());
  for (int row = 1; row <= s.Rows(); ++row) {
    for (int col = 1; col <= s.Cols(); ++col) {
      const festra::e2e::Cell c = s.CellAt(col, row);
      std::string fg = Colour(c.fg, "#AAAAAA"), bg = Colour(c.bg, "#000000");
      if (c.reverse) std::swap(fg, bg);
      rows[row - 1].push_back({c.glyph, fg, bg});
    }
  }
  std::ofstream(file) << festra::tools::ScreenSvg(rows, "#000000");
}

bool Expect(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "festra_screenshot: %s did not show\n", what);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: festra_screenshot OUTDIR\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out);
  const char* samples = std::getenv("FESTRA_SAMPLES");
  const fs::path work =
      fs::temp_directory_path() / ("festra_pictures_" + std::to_string(::getpid()));
  fs::create_directories(work);
  if (samples != nullptr) {
    for (const auto& f : fs::directory_iterator(samples))
      fs::copy_file(f.path(), work / f.path().filename());
  }

  PtyOptions options;
  options.workdir = work.string();
  options.env["FESTRA_TODAY"] = "2026-12-22";
  bool ok = true;
  {
    PtySession s(options);
    ok &= Expect(s.WaitForText("Holiday Database Options"), "the main menu");
    s.WaitQuiet(Millis{200});
    WriteSvg(s, out / "main-menu.svg");

    s.Press("Down").Press("Down").Press("Enter");
    ok &= Expect(s.WaitForText("Holiday Database"), "the holiday options");
    for (int i = 0; i < 4; ++i) s.Press("Down");
    s.Press("Enter");
    ok &= Expect(s.WaitForText("Holiday List"), "the holiday list");
    s.WaitQuiet(Millis{200});
    WriteSvg(s, out / "holiday-list.svg");
    s.Press("Esc").Press("Esc");
    s.WaitQuiet(Millis{200});

    s.Press("Down").Press("Enter");
    ok &= Expect(s.WaitForText("Epson"), "the printer form");
    s.WaitQuiet(Millis{200});
    WriteSvg(s, out / "printer-form.svg");
    s.Press("Esc");
    s.WaitQuiet(Millis{200});
    s.Press("Esc");
    s.WaitExit(Millis{3000});
  }
  fs::remove_all(work);
  return ok ? 0 : 1;
}
