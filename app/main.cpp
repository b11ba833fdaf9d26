// festra: the maintenance program of the Festra! holiday screen swapper.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/festra_app.h"
#include "app/holiday_listing.h"
#include "app/screen_check.h"
#include "holidays/holiday_dates.h"
#include "holidays/holiday_file.h"
#include "platform/files/dos_file.h"
#include "platform/files/working_directory.h"
#include "platform/locale/locale_text.h"
#include "platform/os/clock.h"
#include "platform/os/feast_setting.h"
#include "platform/os/program_stop.h"
#include "platform/terminal/real_terminal.h"
#include "tui/messages.h"
#include "tui/screen.h"
#include "tui/shared_file_messages.h"

namespace {

const char* const Usage = "usage: festra [OPTION]...";

void PrintHelp() {
  std::printf(
      "%s\n\n"
      "Festra! Database Management keeps the data files of the Festra! holiday\n"
      "screen swapper in the current directory (or DIR of --directory): FESTRA.DAT\n"
      "(holidays), FESTRA.INI (configuration), FESTRA.SWP (swap database) and the\n"
      "printer set-up (Printer.Dft, Printer.Nme, Printer.Cde, fPrint.WIN).\n\n"
      "Options:\n%s\n"
      "Sample data files to start a new directory from are installed in\n"
      "  %s\n"
      "festra reads Printer.Nme, Printer.Cde and fPrint.WIN from there when the\n"
      "data directory has none.\n\n"
      "Settings:\n"
      "  FESTRA_TODAY=YYYY-MM-DD  the date whose year the holiday dates are shown for\n"
      "  FESTRA_FEASTS=table      moveable feasts only from the table of 1993 to 2000\n"
      "  NO_COLOR                 set to a non-empty value: the monochrome colours\n"
      "  FESTRA_CHARSET=cp437     the code page 437 bytes themselves, or another\n"
      "                           character set in place of the locale's\n"
      "  FESTRA_DRIVE_C=DIR       the directory of DOS drive C: (any letter) for the\n"
      "                           source and target paths (--check, F3)\n"
      "  FESTRA_LPT1..4, FESTRA_COM1..4\n"
      "                           where each printer port goes: a device or file\n"
      "                           path, or |command to pipe each job to a command\n"
      "  FESTRA_SHARE_DIR         another folder of the supplied printer files\n\n"
      "See festra(1) for the keys and the files.\n",
      Usage, festra::OptionsHelp().c_str(), FESTRA_INSTALLED_SAMPLES);
}

void PrintVersion() {
  std::printf(
      "festra %s\n"
      "Copyright (c) 2026 the Festra developers\n"
      "MIT licence: you may use, copy, change and share it freely; there is NO WARRANTY.\n",
      FESTRA_VERSION);
}

// Standard output written out. A write that failed (a full disk, a closed
// or unwritable output) gives one line on standard error and the DOS write
// error, 101, so that a script never takes a lost output for a finished one.
int FinishOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const festra::IoError err = festra::DosDiskWriteError;
  std::fprintf(stderr, "festra: standard output: %s (DOS error %u)\n",
               festra::IoErrorText(err).c_str(), static_cast<unsigned>(err.Code));
  return err.Code;
}

// An interrupted save that --list, --csv or --check finishes (or cannot) is
// told on standard error; the command goes on.
void TellSaveNoticesOnStandardError() {
  festra::SetSaveNoticeReceiver([](const festra::SaveNotice& notice) {
    std::fprintf(stderr, "festra: %s\n", festra::SaveNoticeText(notice).c_str());
  });
}

// --list and --csv: the list on standard output in the locale's character
// set, or one line on standard error and the DOS error number.
int PrintHolidayList(const festra::CommandLine& line, const festra::DateRecord& today,
                     festra::FeastRule feasts) {
  festra::ListingRequest request;
  request.Today = today;
  request.Feasts = feasts;
  request.Kind =
      line.Csv ? festra::ListingRequest::Format::Csv : festra::ListingRequest::Format::Text;
  if (line.Sort) request.Sort = festra::SortOption(*line.Sort);
  if (line.Directory) {
    std::string dir = *line.Directory;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    request.FileShown = dir + festra::HolidayFileName;
  }
  TellSaveNoticesOnStandardError();
  const festra::TerminalCharset charset = festra::TerminalCharset::Named(festra::LocaleCodeset());
  const festra::ListingResult result = festra::ListHolidays(
      request,
      [&charset](std::string_view cp437) { return festra::Cp437ToLocaleText(cp437, charset); });
  if (result.ExitCode != 0) {
    std::fprintf(stderr, "%s\n", result.Error.c_str());
    return result.ExitCode;
  }
  std::fwrite(result.Out.data(), 1, result.Out.size(), stdout);
  return FinishOutput();
}

// --check: the report on standard output, exit 0 when nothing is missing
// and 1 when something is, or one line on standard error and the DOS error.
int CheckScreenFiles(const festra::CommandLine& line) {
  festra::CheckRequest request;
  request.Verbose = line.Verbose;
  if (line.Directory) {
    request.DirectoryShown = *line.Directory;
    if (!request.DirectoryShown.empty() && request.DirectoryShown.back() != '/') {
      request.DirectoryShown += '/';
    }
  }
  TellSaveNoticesOnStandardError();
  const festra::TerminalCharset charset = festra::TerminalCharset::Named(festra::LocaleCodeset());
  const festra::CheckResult result = festra::CheckScreens(
      request,
      [&charset](std::string_view cp437) { return festra::Cp437ToLocaleText(cp437, charset); });
  if (!result.Error.empty()) {
    std::fprintf(stderr, "%s\n", result.Error.c_str());
    return result.ExitCode;
  }
  std::fwrite(result.Out.data(), 1, result.Out.size(), stdout);
  const int written = FinishOutput();
  return written != 0 ? written : result.ExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  festra::CommandLine line;
  std::string error;
  if (!festra::ParseCommandLine(argc, argv, line, error)) {
    std::fprintf(stderr, "festra: %s\n%s\nTry 'festra --help' for more information.\n",
                 error.c_str(), Usage);
    return 2;
  }
  if (line.Help) {
    PrintHelp();
    return FinishOutput();
  }
  if (line.Version) {
    PrintVersion();
    return FinishOutput();
  }
  if (line.Directory) {
    if (const auto err = festra::ChangeDirectory(*line.Directory)) {
      std::fprintf(stderr, "festra: %s: %s (DOS error %u)\n", line.Directory->c_str(),
                   festra::IoErrorText(err).c_str(), static_cast<unsigned>(err.Code));
      return err.Code;
    }
  }
  festra::DateRecord today = festra::ReadToday(error);
  // A --year gives the year whatever FESTRA_TODAY holds; the setting is only
  // refused when it is what gives the year.
  if (line.Year) error.clear();
  if (!error.empty()) {
    std::fprintf(stderr, "festra: %s\n", error.c_str());
    return 2;
  }
  if (line.Year) today = festra::WithYear(today, festra::YearOption(*line.Year));
  const bool tableOnly = festra::ReadTableOnlyFeasts(error);
  if (!error.empty()) {
    std::fprintf(stderr, "festra: %s\n", error.c_str());
    return 2;
  }
  const festra::FeastRule feasts =
      tableOnly ? festra::FeastRule::TableOnly : festra::FeastRule::Computed;
  if (line.List || line.Csv) return PrintHolidayList(line, today, feasts);
  if (line.Check) return CheckScreenFiles(line);
  festra::RealTerminal terminal;
  if (!terminal.Open(error)) {
    std::fprintf(stderr, "festra: %s\n", error.c_str());
    return 1;
  }
  festra::SetTerminal(&terminal);
  int code = 0;
  std::string reminder;
  try {
    code = festra::RunFestra(today, feasts);
    // The exit reminder stays on the main screen, above the shell's next prompt.
    reminder = terminal.MainScreenLines(festra::Screen, 1, 10);
  } catch (const festra::ProgramStop& stop) {
    terminal.Close();
    std::printf("%s\n", stop.Line.c_str());
    if (!stop.Detail.empty()) {
      std::fflush(stdout);  // the line first, where both reach one terminal
      std::fprintf(stderr, "%s\n", stop.Detail.c_str());
    }
    return stop.ExitCode;
  } catch (const std::exception& e) {
    terminal.Close();
    std::fprintf(stderr, "festra: %s\n", e.what());
    return 1;
  }
  terminal.Close();
  std::fwrite(reminder.data(), 1, reminder.size(), stdout);
  return code;
}
