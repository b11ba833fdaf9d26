#include "tui/window_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/os/program_stop.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_terminal.h"
#include "tui/screen.h"

namespace festra {
namespace {

namespace fs = std::filesystem;

class WindowFile : public testing::InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    testing::ResetUserInterface();
    // A screen whose every cell differs from its neighbours.
    for (int row = 1; row <= ScreenRows; ++row) {
      for (int col = 1; col <= ScreenCols; ++col) {
        Screen.Set(col, row, static_cast<std::uint8_t>('0' + (col + row) % 40),
                   static_cast<std::uint8_t>(row));
      }
    }
  }
  static void WriteWindows(const std::vector<WindowRecord>& windows,
                           const char* name = "fPrint.WIN") {
    std::ofstream out(name, std::ios::binary);
    for (const auto& w : windows) {
      const auto bytes = EncodeWindowRecord(w);
      out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  // A window image of 'W' cells in attribute `attr`.
  static WindowRecord Window(int x1, int y1, int x2, int y2, std::uint8_t attr, bool indexes) {
    WindowRecord w;
    w.X1 = static_cast<std::uint8_t>(x1);
    w.Y1 = static_cast<std::uint8_t>(y1);
    w.X2 = static_cast<std::uint8_t>(x2);
    w.Y2 = static_cast<std::uint8_t>(y2);
    w.ColourIndexes = indexes ? 1 : 0;
    for (std::size_t i = 0; i < w.Image.size(); i += 2) {
      w.Image[i] = 'W';
      w.Image[i + 1] = attr;
    }
    return w;
  }
  static ProgramStop StopOf(std::uint8_t number) {
    WindowSaveArea save{};
    try {
      OpenWindow(number, "fPrint", save);
    } catch (const ProgramStop& stop) {
      return stop;
    }
    return {0, "no stop", {}};
  }
};

TEST_F(WindowFile, WholeScreenWindowAndExactRestore) {
  WriteWindows({Window(1, 1, 80, 25, 0x1E, false)});
  const ScreenBuffer before = Screen;
  WindowSaveArea save{};
  OpenWindow(0, "fPrint", save);
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      ASSERT_EQ(Screen.Char(col, row), 'W');
      ASSERT_EQ(Screen.Attr(col, row), 0x1E);
    }
  }
  EXPECT_EQ((std::vector<int>(save.begin(), save.begin() + 4)), (std::vector<int>{1, 1, 80, 25}));
  RestoreWindow(save);
  EXPECT_EQ(Screen, before);
}

TEST_F(WindowFile, ColourIndexesFollowTheScheme) {
  // Window 1 of two, so that the record offset counts as well.
  WindowRecord form = Window(10, 5, 20, 8, 3, true);
  form.Image[ScreenBuffer::Offset(11, 6) + 1] = 12;  // no scheme entry
  form.Image[ScreenBuffer::Offset(12, 6) + 1] = 11;  // the last entry
  form.Image[ScreenBuffer::Offset(9, 5) + 1] = 3;    // outside: never drawn
  for (const bool colour : {false, true}) {
    WriteWindows({Window(1, 1, 80, 25, 0, false), form});
    testing::ResetUserInterface(colour);
    WindowSaveArea save{};
    OpenWindow(1, "fPrint", save);
    EXPECT_EQ(Screen.Attr(10, 5), colour ? 0x3F : 0x70);
    EXPECT_EQ(Screen.Attr(20, 8), colour ? 0x3F : 0x70);
    EXPECT_EQ(Screen.Attr(11, 6), 0x07);
    EXPECT_EQ(Screen.Attr(12, 6), colour ? 0x3C : 0x07);
    EXPECT_EQ(Screen.Char(9, 5), 0);
    EXPECT_EQ(Screen.Char(21, 5), 0);
    EXPECT_EQ(Screen.Char(10, 9), 0);
  }
  // Without the flag the attribute bytes are final.
  WriteWindows({Window(10, 5, 20, 8, 3, false)});
  WindowSaveArea save{};
  OpenWindow(0, "fPrint", save);
  EXPECT_EQ(Screen.Attr(10, 5), 3);
}

TEST_F(WindowFile, RestoreLeavesWhatTheFormWroteOutside) {
  WriteWindows({Window(4, 7, 74, 17, 0x70, false)});
  const ScreenBuffer before = Screen;
  WindowSaveArea save{};
  OpenWindow(0, "fPrint", save);
  WriteAt(1, 20, 10, "outside", 0x0F);
  WriteAt(23, 10, 10, "inside", 0x0F);
  RestoreWindow(save);
  EXPECT_EQ(Screen.RowBytes(20, 1, 10), "outside   ");
  EXPECT_EQ(Screen.RowBytes(10), before.RowBytes(10));
  EXPECT_EQ(Screen.Char(4, 7), before.Char(4, 7));
}

TEST_F(WindowFile, UnreadableWindowsStopWithTheirLine) {
  WriteWindows({Window(1, 1, 80, 25, 7, false)});
  ProgramStop stop = StopOf(1);
  EXPECT_EQ(stop.Line, "Unable to get window #1 in fPrint.WIN Err = 100");
  EXPECT_EQ(stop.ExitCode, 100);

  WriteWindows({});
  stop = StopOf(0);
  EXPECT_EQ(stop.Line, "Unable to get window #0 in fPrint.WIN Err = 100");
  EXPECT_EQ(stop.ExitCode, 100);

  fs::remove("fPrint.WIN");
  stop = StopOf(0);
  EXPECT_EQ(stop.Line, "Can't find window file fPrint.WIN");
  EXPECT_EQ(stop.ExitCode, 2);
}

TEST_F(WindowFile, RectangleOffTheScreenIsUnreadable) {
  const ScreenBuffer before = Screen;
  const int rects[][4] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},      {1, 1, 80, 26},
                          {20, 5, 19, 8}, {10, 9, 20, 8}, {255, 255, 255, 255}};
  for (const auto& r : rects) {
    WriteWindows({Window(r[0], r[1], r[2], r[3], 7, true)});
    const ProgramStop stop = StopOf(0);
    EXPECT_EQ(stop.Line, "Unable to get window #0 in fPrint.WIN Err = 13") << r[0] << "," << r[1];
    EXPECT_EQ(stop.ExitCode, 13);
    EXPECT_EQ(Screen, before);
  }
}

TEST_F(WindowFile, NameIsCutTo80Characters) {
  const std::string base(78, 'a');
  WriteWindows({Window(1, 1, 2, 2, 7, false)}, (base + ".W").c_str());
  WindowSaveArea save{};
  OpenWindow(0, base, save);
  EXPECT_EQ(Screen.Char(1, 1), 'W');
}

}  // namespace
}  // namespace festra
