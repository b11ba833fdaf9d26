#include "config/config_file.h"

#include "platform/files/dos_file.h"
#include "platform/files/file_exists.h"
#include "platform/files/file_rewrite.h"
#include "platform/files/file_stamp.h"
#include "platform/os/program_stop.h"
#include "util/scramble.h"

namespace festra {

ConfigRecord Config;

namespace {

// FESTRA.INI as last loaded or saved: a save checks that nobody changed it since.
FileStamp configStamp;

constexpr ScrambledText SysopNameDefault("Your Sysop Name");
constexpr ScrambledText BbsNameDefault("Your BBS Name");

void FillIfEmpty(std::string& field, const std::string& text, std::size_t max) {
  if (field.empty()) field = text.substr(0, max);
}

// Writes the record as a new FESTRA.INI. The file appears whole or not at all;
// any failure here is one the program cannot go on from.
void CreateConfigFile() {
  const ConfigBytes bytes = EncodeConfigRecord(Config);
  const RewriteResult made = RewriteFile(ConfigFileName, bytes, TailRule::Cut);
  if (made.Error) RuntimeErrorStop(made.Error, ConfigFileName);
  configStamp = made.Stamp;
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
  if (const auto err = file.Open(ConfigFileName, DosFile::Mode::Read))
    RuntimeErrorStop(err, ConfigFileName);
  // A short or failed read keeps what came and leaves the rest zero.
  ConfigBytes bytes{};
  std::size_t got = 0;
  (void)file.Read(bytes.data(), bytes.size(), got);
  (void)StampOpenFile(file, std::span<const std::uint8_t>(bytes.data(), got), configStamp);
  if (const auto err = file.Close()) RuntimeErrorStop(err, ConfigFileName);
  Config = DecodeConfigRecord(bytes);
}

IoError ReadConfigFile(ConfigRecord& record) {
  record = ConfigRecord{};
  if (const auto err = FileAttributes(ConfigFileName)) return err;
  DosFile file;
  if (const auto err = file.Open(ConfigFileName, DosFile::Mode::Read)) return err;
  ConfigBytes bytes{};
  std::size_t got = 0;
  (void)file.Read(bytes.data(), bytes.size(), got);
  (void)file.Close();
  record = DecodeConfigRecord(bytes);
  return DosOk;
}

SaveResult SaveConfig() {
  if (!FileExists(ConfigFileName)) {
    FillConfigDefaults();
    CreateConfigFile();
    return {};
  }
  const ConfigBytes bytes = EncodeConfigRecord(Config);
  const RewriteResult r = RewriteFile(ConfigFileName, bytes, TailRule::Keep, &configStamp);
  if (r.Changed) return {SaveOutcome::Changed, DosOk};
  if (r.Error) return {SaveOutcome::Failed, r.Error};
  configStamp = r.Stamp;
  return {};
}

}  // namespace festra
