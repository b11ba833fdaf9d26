#include "tests/fault/fault_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "config/config_file.h"
#include "holidays/dialogs/holiday_load.h"
#include "holidays/holiday_file.h"
#include "platform/os/program_stop.h"
#include "print/dialogs/printer_menu.h"
#include "print/printer_files.h"
#include "swap/swap_file.h"
#include "tests/support/scripted_terminal.h"

namespace festra::fault {

namespace fs = std::filesystem;

DirPicture PictureOf(const std::string& dir) {
  DirPicture picture;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    picture[name] = entry.is_regular_file() ? ReadBytes(entry.path()) : Bytes{};
  }
  return picture;
}

std::vector<std::string> NewFiles(const DirPicture& before, const DirPicture& after) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : after)
    if (before.count(name) == 0) out.push_back(name);
  return out;
}

std::vector<std::string> ChangedFiles(const DirPicture& before, const DirPicture& after) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end() || it->second != bytes) out.push_back(name);
  }
  return out;
}

Bytes SampleSwapFile() {
  auto db = std::make_unique<SwapDatabase>();
  TargetFileRecord& t1 = db->Target(1);
  t1.TargetName = "WELCOME";
  t1.TargetPath = "C:\\BBS\\TEXT\\";
  t1.OnOffSwitch = 1;
  t1.SwapScreens[0] = "XMAS.ANS";
  t1.SwapScreens[1] = "EASTER.ANS";
  TargetFileRecord& t2 = db->Target(2);
  t2.TargetName = "LOGOFF";
  t2.TargetPath = "C:\\BBS\\";
  t2.SequenceType = SequenceSequential;
  t2.SwapScreens[0] = "NEWYEAR.ANS";
  Bytes bytes(SwapDatabaseSize);
  EncodeSwapDatabase(*db, std::span<std::uint8_t, SwapDatabaseSize>(bytes.data(), bytes.size()));
  return bytes;
}

void LayOutDataFiles(const std::string& dir) {
  for (const char* name : {"FESTRA.DAT", "Printer.Nme", "Printer.Cde", "fPrint.WIN"})
    fs::remove(fs::path(dir) / name);  // laid out afresh
  testing::CopySamples(dir, {"FESTRA.DAT", "Printer.Nme", "Printer.Cde", "fPrint.WIN"});
  // A configuration as a sysop leaves it: the names and paths filled in.
  Bytes ini(300, 0);
  auto put = [&ini](std::size_t at, const std::string& text) {
    ini[at] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), ini.begin() + static_cast<std::ptrdiff_t>(at + 1));
  };
  put(0, "Sam Sysop");
  put(31, "The Fault Line BBS");
  put(70, "C:\\WC30\\EVENT1\\SCREENS\\");
  put(185, "SCR");
  put(189, "BBS");
  put(193, "RIP");
  ini[199] = 2;
  WriteBytes(fs::path(dir) / "FESTRA.INI", ini);
  WriteBytes(fs::path(dir) / "FESTRA.SWP", SampleSwapFile());
  const auto dft = EncodePrinterSettings(DefaultPrinterSettings());
  WriteBytes(fs::path(dir) / "Printer.Dft", Bytes(dft.begin(), dft.end()));
}

const std::vector<Area>& WorkingAreas() {
  static const std::vector<Area> areas = {
      {"main menu", -1, "Set Default Printer"},        {"configuration", 0, "Sysop Name:"},
      {"swap database", 1, "Edit Target File Data"},   {"holiday database", 2, "Add New Holiday"},
      {"printer set-up", 3, "Festra! Printer Set-Up"},
  };
  return areas;
}

const Area& AreaNamed(const std::string& name) {
  for (const Area& a : WorkingAreas())
    if (name == a.Name) return a;
  throw std::invalid_argument(name);
}

e2e::PtyOptions FestraIn(const std::string& dir) {
  e2e::PtyOptions options;
  options.workdir = dir;
  options.env = {{"FESTRA_TODAY", "2024-03-15"}};
  // Printing goes to files here, never to a device of the machine.
  for (const char* port : {"LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"})
    options.env[std::string("FESTRA_") + port] = dir + "/" + port + ".out";
  options.limit = e2e::Millis{120000};
  return options;
}

std::unique_ptr<e2e::PtySession> StartIn(const std::string& dir, const Area& area, std::string& why,
                                         e2e::PtyOptions options) {
  if (options.workdir.empty()) {
    const auto argv = options.argv;
    options = FestraIn(dir);
    options.argv = argv;
  }
  auto s = std::make_unique<e2e::PtySession>(options);
  if (!s->WaitForText("Set Default Printer", e2e::Millis{10000})) {
    why = "the main menu did not show:\n" + s->ScreenText();
    return nullptr;
  }
  if (area.Downs < 0) return s;
  s->WaitQuiet(e2e::Millis{50});
  for (int i = 0; i < area.Downs; ++i) s->Press("Down");
  s->Press("Enter");
  if (!s->WaitForText(area.Open, e2e::Millis{3000})) {
    why = std::string("the ") + area.Name + " did not open; the screen:\n" + s->ScreenText();
    return nullptr;
  }
  s->WaitQuiet(e2e::Millis{50});
  return s;
}

void CloseTerminal(e2e::PtySession& session) {
  (void)session;  // its end of the pty is the one pseudo-terminal master this process holds
  int found = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(entry.path(), ec);
    if (ec || target.filename() != "ptmx") continue;
    const int fd = std::stoi(entry.path().filename().string());
    // The descriptor stays valid (on /dev/null) for the session, which then
    // reads the end of its input, but the pty's master side is closed.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(null, fd);
    ::close(null);
    ++found;
  }
  if (found != 1) throw std::runtime_error("expected one pseudo-terminal master in the test");
}

std::string LoadAll(const std::string& dir) {
  std::string problems;
  const auto size = [&dir](const char* name) -> std::optional<std::uintmax_t> {
    std::error_code ec;
    const auto n = fs::file_size(fs::path(dir) / name, ec);
    if (ec) return std::nullopt;
    return n;
  };
  // What the program writes has these sizes; anything else is a torn write.
  const auto dat = size("FESTRA.DAT");
  if (!dat || *dat < 64 || *dat % 64 != 0) problems += "FESTRA.DAT has a torn size; ";
  const auto swp = size("FESTRA.SWP");
  if (!swp || *swp != SwapDatabaseSize) problems += "FESTRA.SWP has a torn size; ";
  const auto ini = size("FESTRA.INI");
  if (!ini || *ini != 300) problems += "FESTRA.INI has a torn size; ";
  const auto dft = size("Printer.Dft");
  if (!dft || *dft != PrinterSettingsSize) problems += "Printer.Dft has a torn size; ";
  if (!problems.empty()) return problems;

  const fs::path back = fs::current_path();
  fs::current_path(dir);
  testing::ResetUserInterface();
  testing::ScriptedTerminal term;  // no script: any message ends the load
  auto attempt = [&problems](const char* what, auto body) {
    try {
      if (!body()) problems += std::string(what) + " does not load; ";
    } catch (const testing::ScriptExhausted&) {
      problems += std::string(what) + " gave a message; ";
    } catch (const ProgramStop& stop) {
      problems += std::string(what) + " stopped the program: " + stop.Line + "; ";
    }
  };
  attempt("FESTRA.DAT", [] {
    HolidayArray array;
    return LoadHolidays(array);
  });
  attempt("FESTRA.INI", [] {
    LoadConfig();
    return true;
  });
  attempt("FESTRA.SWP", [] {
    auto db = std::make_unique<SwapDatabase>();
    LoadSwapFile(*db);
    return true;
  });
  attempt("Printer.Dft", [] {
    LoadPrinterSettings();
    return true;
  });
  attempt("the printer list", [] {
    PrinterMenu menu;
    return BuildPrinterMenu(menu);
  });
  fs::current_path(back);
  return problems;
}

std::vector<std::string> TemporaryFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] == '.') out.push_back(name);
  }
  return out;
}

}  // namespace festra::fault
