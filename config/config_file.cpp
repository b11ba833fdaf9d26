#include "config/config_file.h"

#include "platform/dos_file.h"
#include "platform/program_stop.h"
#include "util/file_exists.h"
#include "util/scramble.h"

namespace festra {

ConfigRecord Config;

namespace {

constexpr ScrambledText SysopNameDefault("Your Sysop Name");
constexpr ScrambledText BbsNameDefault("Your BBS Name");

void FillIfEmpty(std::string& field, const std::string& text, std::size_t max) {
  if (field.empty()) field = text.substr(0, max);
}

// Writes the record as a new FESTRA.INI. The file appears whole or not at all;
// any failure here is one the program cannot go on from.
void CreateConfigFile() {
  const ConfigBytes bytes = EncodeConfigRecord(Config);
  if (const auto err = ReplaceFileContents(ConfigFileName, bytes, false)) RuntimeErrorStop(err);
}

}  // namespace

std::string DefaultSysopName() {
  return SysopNameDefault.Plain();
}

std::string DefaultBbsName() {
  return BbsNameDefault.Plain();
}

void FillConfigDefaults() {
  FillIfEmpty(Config.SysopName, DefaultSysopName(), SysopNameMax);
  FillIfEmpty(Config.BbsName, DefaultBbsName(), BbsNameMax);
  FillIfEmpty(Config.SourcePath, "C:\\WC30\\EVENT1\\SCREENS\\", SourcePathMax);
  FillIfEmpty(Config.AnsiFileType, "SCR", FileTypeMax);
  FillIfEmpty(Config.AsciiFileType, "BBS", FileTypeMax);
  FillIfEmpty(Config.GraphicFileType, "RIP", FileTypeMax);
}

void LoadConfig() {
  Config = ConfigRecord{};
  if (!FileExists(ConfigFileName)) {
    FillConfigDefaults();
    CreateConfigFile();
    return;
  }
  DosFile file;
  if (const auto err = file.Open(ConfigFileName, DosFile::Mode::Read)) RuntimeErrorStop(err);
  // A short or failed read keeps what came and leaves the rest zero.
  ConfigBytes bytes{};
  std::size_t got = 0;
  (void)file.Read(bytes.data(), bytes.size(), got);
  if (const auto err = file.Close()) RuntimeErrorStop(err);
  Config = DecodeConfigRecord(bytes);
}

IoError SaveConfig() {
  if (!FileExists(ConfigFileName)) {
    FillConfigDefaults();
    CreateConfigFile();
    return DosOk;
  }
  const ConfigBytes bytes = EncodeConfigRecord(Config);
  return ReplaceFileContents(ConfigFileName, bytes, true);
}

}  // namespace festra
