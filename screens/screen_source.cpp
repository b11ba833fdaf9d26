#include "screens/screen_source.h"

#include <string>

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
  ScreenFile screen;
  const std::string shown(name);
  const ScreenPlaces places = FindScreenPlaces(config);
  if (places.Directory.Error) {
    screen.Problem = shown + ": " + places.Directory.Problem;
    return screen;
  }
  const std::string path = DosFileIn(places.Directory.Path, name);
  if (!name.empty() && !FileAttributes(path)) {
    if (const auto err = ReadFileBytes(path, screen.Bytes, ScreenFileShownBytes)) {
      screen.Bytes.clear();
      screen.Problem = shown;
      screen.Error = err;
    }
    return screen;
  }
  if (!places.ArchivePath.empty() && !name.empty() && !FileAttributes(places.ArchivePath)) {
    ArchiveScanOptions options;
    options.ReadData = [&](std::string_view member) { return SameDosName(member, name); };
    options.KeepBytes = ScreenFileShownBytes;
    const ScreenArchive archive = ReadScreenArchive(places.ArchivePath, options);
    // An archive the swapper cannot unpack shows no screen, even where the
    // member itself could be read: what a caller sees is the check's verdict.
    if (!archive.Problem.empty()) {
      screen.Problem =
          places.ArchiveFile + ": " + (archive.Short.empty() ? archive.Problem : archive.Short);
      return screen;
    }
    std::string unreadable;
    for (const ArchiveMember& member : archive.Scan.Members) {
      if (!member.DataRead) continue;
      if (member.Unreadable.empty()) {
        screen.Bytes = member.Data;
        return screen;
      }
      unreadable = member.Unreadable;
    }
    if (!unreadable.empty()) {
      screen.Problem = shown + " in " + places.ArchiveFile + " cannot be read: " + unreadable;
      return screen;
    }
    if (archive.Error) {
      screen.Problem = places.ArchiveFile;
      screen.Error = archive.Error;
      return screen;
    }
  }
  screen.Problem = "Screen file " + (name.empty() ? std::string("(none)") : shown) + " not found!";
  return screen;
}

}  // namespace festra
