#include "tui/window_file.h"

#include <algorithm>
#include <string>

#include "platform/files/dos_file.h"
#include "platform/files/file_exists.h"
#include "platform/files/supplied_file.h"
#include "platform/os/program_stop.h"
#include "tui/colour_scheme.h"
#include "tui/screen.h"

namespace festra {

namespace {

// DOS "invalid data": a rectangle that does not lie on the screen.
constexpr IoError WindowInvalidData{13};

bool ValidRectangle(int x1, int y1, int x2, int y2) {
  return ScreenBuffer::Inside(x1, y1) && ScreenBuffer::Inside(x2, y2) && x1 <= x2 && y1 <= y2;
}

// Copies the rectangle's cells of `image` onto the screen.
void CopyRectangle(const std::uint8_t* image, int x1, int y1, int x2, int y2) {
  if (!ValidRectangle(x1, y1, x2, y2)) return;
  for (int row = y1; row <= y2; ++row) {
    const int at = ScreenBuffer::Offset(x1, row);
    std::copy_n(image + at, 2 * (x2 - x1 + 1), Screen.Bytes.begin() + at);
  }
}

}  // namespace

std::uint8_t WindowPalette(std::uint8_t index) {
  return index >= 1 && index <= 11 ? SchemeEntry(index) : 0x07;
}

void OpenWindow(std::uint8_t windowNumber, std::string_view fileName, WindowSaveArea& saveArea) {
  const std::string name = (std::string(fileName.substr(0, 80)) + ".WIN").substr(0, 80);
  const std::string path = SuppliedFileName(name);
  if (!FileExists(path)) StopProgram(DosFileNotFound.Code, "Can't find window file " + name);

  DosFile file;
  IoError err = file.Open(path, DosFile::Mode::Read);
  if (err == DosOk) err = file.Seek(std::uint64_t{windowNumber} * WindowRecordSize);
  if (err != DosOk) RuntimeErrorStop(err, path);
  std::array<std::uint8_t, WindowRecordSize> bytes{};
  std::size_t got = 0;
  err = file.Read(bytes.data(), bytes.size(), got);
  if (err == DosOk && got < bytes.size()) err = DosDiskReadError;
  file.Close();
  WindowRecord window;
  if (err == DosOk) {
    window = DecodeWindowRecord(bytes);
    if (!ValidRectangle(window.X1, window.Y1, window.X2, window.Y2)) err = WindowInvalidData;
  }
  if (err != DosOk) {
    StopProgram(err.Code, "Unable to get window #" + std::to_string(windowNumber) + " in " + name +
                              " Err = " + std::to_string(err.Code));
  }

  if (window.ColourIndexes != 0) {
    for (int row = window.Y1; row <= window.Y2; ++row) {
      for (int col = window.X1; col <= window.X2; ++col) {
        std::uint8_t& attr = window.Image[ScreenBuffer::Offset(col, row) + 1];
        attr = WindowPalette(attr);
      }
    }
  }
  std::copy(Screen.Bytes.begin(), Screen.Bytes.end(), saveArea.begin() + WinImage);
  saveArea[WinX1] = window.X1;
  saveArea[WinY1] = window.Y1;
  saveArea[WinX2] = window.X2;
  saveArea[WinY2] = window.Y2;
  CopyRectangle(window.Image.data(), window.X1, window.Y1, window.X2, window.Y2);
}

void RestoreWindow(const WindowSaveArea& saveArea) {
  CopyRectangle(saveArea.data() + WinImage, saveArea[WinX1], saveArea[WinY1], saveArea[WinX2],
                saveArea[WinY2]);
}

}  // namespace festra
