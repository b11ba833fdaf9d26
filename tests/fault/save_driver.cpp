// Saves one data file through the program's own save function, over and over,
// until it is killed: the kill test's subject.
//
//   fault_save_driver KIND DIR FIRST SECOND [once]
//
// KIND is holidays, holiday-append, holiday-delete, config, swap or printer. In
// DIR it saves the content of the file FIRST, then that of SECOND, and again
// (holiday-append appends the first record of SECOND each time instead;
// holiday-delete writes the content without its first record, as deleting
// holiday 1 does). It writes "R" to
// standard output when it starts saving and one "." after every save. With
// "once" it saves SECOND one time and ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "holidays/holiday_file.h"
#include "platform/files/save_notice.h"
#include "platform/os/program_stop.h"
#include "print/printer_files.h"
#include "swap/swap_file.h"
#include "tests/support/scripted_terminal.h"
#include "tui/messages.h"
#include "tui/shared_file_messages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Say(const char* what) {
  (void)!::write(STDOUT_FILENO, what, std::strlen(what));
}

void Save(const std::string& kind, const Bytes& content) {
  using namespace festra;
  if (kind == "holidays") {
    HolidayArray array;
    array.Bytes = content;
    SaveHolidays(array);
  } else if (kind == "holiday-delete") {
    HolidayArray array;
    array.Bytes = content;
    RemoveHoliday(array, 1);
  } else if (kind == "holiday-append") {
    // As the add dialog does: a full file is told.
    if (!AppendHoliday(DecodeHoliday(
            std::span<const std::uint8_t, HolidayRecordSize>(content.data(), HolidayRecordSize))))
      ShowMessage("Unable to add holiday. FESTRA.DAT holds 1023 holidays!");
  } else if (kind == "config") {
    Config = DecodeConfigRecord(
        std::span<const std::uint8_t, ConfigRecordSize>(content.data(), ConfigRecordSize));
    // As the editor does: a failed save is shown.
    if (const auto err = SaveConfig().Error) ShowIoError(err);
  } else if (kind == "swap") {
    auto db = std::make_unique<SwapDatabase>(DecodeSwapDatabase(
        std::span<const std::uint8_t, SwapDatabaseSize>(content.data(), SwapDatabaseSize)));
    SaveSwapFile(*db);
  } else if (kind == "printer") {
    CurrentPrinterSettings = DecodePrinterSettings(
        std::span<const std::uint8_t, PrinterSettingsSize>(content.data(), PrinterSettingsSize));
    SavePrinterSettings();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && !(argc == 6 && std::strcmp(argv[5], "once") == 0)) {
    std::fprintf(stderr, "usage: fault_save_driver KIND DIR FIRST SECOND [once]\n");
    return 2;
  }
  const bool once = argc == 6;
  const std::string kind = argv[1];
  const Bytes first = Read(argv[3]);
  const Bytes second = Read(argv[4]);
  if (::chdir(argv[2]) != 0) return 2;
  // A message (AppendHoliday's "file is full") ends the run instead of waiting.
  festra::testing::ResetUserInterface();
  festra::testing::ScriptedTerminal term;
  // What the file layer tells goes to standard error, as festra --list says it.
  festra::SetSaveNoticeReceiver([](const festra::SaveNotice& notice) {
    std::fprintf(stderr, "festra: %s\n", festra::SaveNoticeText(notice).c_str());
  });
  Say("R");
  try {
    // An append grows the file: the run ends well before it is full.
    for (int i = 0; (kind != "holiday-append" || i < 900) && (!once || i < 1); ++i) {
      Save(kind, i % 2 == 0 || kind == "holiday-append" ? second : first);
      Say(".");
    }
  } catch (const festra::ProgramStop& stop) {
    std::fprintf(stderr, "%s\n", stop.Line.c_str());
    return stop.ExitCode;
  } catch (const festra::testing::ScriptExhausted&) {
    return 3;
  }
  return 0;
}
