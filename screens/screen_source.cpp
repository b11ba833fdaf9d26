#include "screens/screen_source.h"

#include <string>
#include <utility>

#include "platform/files/dos_file.h"

namespace festra {

namespace {

std::string_view Extension(std::string_view name) {
  const auto dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

ScreenPlaces FindScreenPlaces(const ConfigRecord& config) {
  ScreenPlaces places;
  places.SourcePath = config.SourcePath;
  places.Directory = FindDosDirectory(config.SourcePath);
  places.ArchiveFile = config.ArchiveFile;
  if (!places.Directory.Error && !config.ArchiveFile.empty()) {
    places.ArchivePath = DosFileIn(places.Directory.Path, config.ArchiveFile);
  }
  return places;
}

ScreenForm FormOf(const ConfigRecord& config, std::string_view fileName) {
  const std::string_view ext = Extension(fileName);
  auto is = [&](const std::string& type) { return !type.empty() && SameDosName(ext, type); };
  if (is(config.AnsiFileType)) return ScreenForm::Ansi;
  if (is(config.AsciiFileType)) return ScreenForm::Ascii;
  if (is(config.GraphicFileType)) return ScreenForm::Graphic;
  return ScreenForm::Other;
}

std::string_view ClearScreenCode(const ConfigRecord& config) {
  // Each entry is the package's name in 15 columns, then its code.
  constexpr std::size_t CodeColumn = 15;
  if (config.BbsPackage >= BbsPackageTable.size()) return {};
  const std::string_view entry = BbsPackageTable[config.BbsPackage];
  return entry.size() > CodeColumn ? entry.substr(CodeColumn) : std::string_view();
}

ScreenArchive ReadScreenArchive(const std::string& path, const ArchiveScanOptions& options) {
  ScreenArchive archive;
  std::vector<std::uint8_t> bytes;
  if (const auto err = ReadFileBytes(path, bytes, ScreenArchiveMaxBytes + 1)) {
    archive.Error = err;
    return archive;
  }
  if (bytes.size() > ScreenArchiveMaxBytes) {
    archive.Error = DosNotEnoughMemory;
    archive.Problem = "archive larger than " + std::to_string(ScreenArchiveMaxBytes >> 20) + " MB";
    return archive;
  }
  archive.Scan = ScanZipArchive(bytes, options);
  if (!archive.Scan.Error.empty()) {
    archive.Error = archive.Scan.NoLibrary ? DosFileNotFound : DosDiskReadError;
    archive.Problem = archive.Scan.NoLibrary || archive.Scan.NotZip
                          ? archive.Scan.Error
                          : "damaged ZIP archive: " + archive.Scan.Error;
    // A message box has room for the library's name, not for what the
    // loader said of it.
    if (archive.Scan.NoLibrary) archive.Short = archive.Scan.LibraryNeeded;
  }
  return archive;
}

ScreenFile ReadScreenFile(const ConfigRecord& config, std::string_view name) {
  return std::move(ReadScreenFiles(config, {std::string(name)}).front());
}

std::vector<ScreenFile> ReadScreenFiles(const ConfigRecord& config,
                                        const std::vector<std::string>& names) {
  std::vector<ScreenFile> screens(names.size());
  const ScreenPlaces places = FindScreenPlaces(config);
  std::vector<std::size_t> archived;  // the names not found extracted
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    ScreenFile& screen = screens[i];
    if (places.Directory.Error) {
      screen.Problem = name + ": " + places.Directory.Problem;
      continue;
    }
    const std::string path = DosFileIn(places.Directory.Path, name);
    if (!name.empty() && !FileAttributes(path)) {
      if (const auto err = ReadFileBytes(path, screen.Bytes, ScreenFileShownBytes)) {
        screen.Bytes.clear();
        screen.Problem = name;
        screen.Error = err;
      }
      continue;
    }
    screen.Problem = "Screen file " + (name.empty() ? std::string("(none)") : name) + " not found!";
    if (!name.empty()) archived.push_back(i);
  }
  if (archived.empty() || places.ArchivePath.empty() || FileAttributes(places.ArchivePath)) {
    return screens;
  }
  ArchiveScanOptions options;
  options.ReadData = [&](std::string_view member) {
    for (const std::size_t i : archived) {
      if (SameDosName(member, names[i])) return true;
    }
    return false;
  };
  options.KeepBytes = ScreenFileShownBytes;
  const ScreenArchive archive = ReadScreenArchive(places.ArchivePath, options);
  for (const std::size_t i : archived) {
    ScreenFile& screen = screens[i];
    const std::string& name = names[i];
    // An archive the swapper cannot unpack shows no screen, even where the
    // member itself could be read: what a caller sees is the check's verdict.
    if (!archive.Problem.empty()) {
      screen.Problem =
          places.ArchiveFile + ": " + (archive.Short.empty() ? archive.Problem : archive.Short);
      continue;
    }
    std::string unreadable;
    bool found = false;
    // The first member of the name is the one an unpacker meets.
    for (const ArchiveMember& member : archive.Scan.Members) {
      if (!member.DataRead || !SameDosName(member.Name, name)) continue;
      if (member.Unreadable.empty()) {
        screen.Bytes = member.Data;
        screen.Problem.clear();
        found = true;
      } else {
        unreadable = member.Unreadable;
      }
      break;
    }
    if (found) continue;
    if (!unreadable.empty()) {
      screen.Problem = name + " in " + places.ArchiveFile + " cannot be read: " + unreadable;
    } else if (archive.Error) {
      screen.Problem = places.ArchiveFile;
      screen.Error = archive.Error;
    }
  }
  return screens;
}

std::vector<OtherForm> OtherForms(const ConfigRecord& config, std::string_view stored) {
  const std::string base(stored.substr(0, stored.find('.')));
  std::vector<OtherForm> forms;
  auto add = [&](std::string_view label, const std::string& ext) {
    if (ext.empty() || base.empty()) return;
    const std::string name = (base + "." + ext).substr(0, 12);
    if (SameDosName(name, stored)) return;
    for (const OtherForm& f : forms) {
      if (SameDosName(f.Name, name)) return;
    }
    forms.push_back({label, name});
  };
  add("ASCII", config.AsciiFileType);
  add("ANSI", config.AnsiFileType);
  if (config.GraphicSupport == 1) add("graphic", config.GraphicFileType);
  return forms;
}

std::vector<std::string> ScreenFormNames(const ConfigRecord& config, std::string_view name) {
  std::vector<std::string> forms = {std::string(name)};
  for (OtherForm& form : OtherForms(config, name)) forms.push_back(std::move(form.Name));
  return forms;
}

}  // namespace festra
