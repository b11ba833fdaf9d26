// The holiday screens where the swapper looks for them: in the source path
// of FESTRA.INI, extracted, or as members of its archive file there. Nothing
// here writes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_record.h"
#include "core/io_error.h"
#include "platform/archive/zip_archive.h"
#include "platform/files/dos_path.h"

namespace festra {

struct ScreenPlaces {
  std::string SourcePath;   // as FESTRA.INI has it (code page 437)
  DosPathResult Directory;  // the source path found on this machine
  std::string ArchiveFile;  // as FESTRA.INI has it; empty: none
  std::string ArchivePath;  // the archive in the directory, in any letter case
};

// Finds the source path (and where its archive would be) for `config`.
ScreenPlaces FindScreenPlaces(const ConfigRecord& config);

// The three forms of a screen, by the configured extensions.
enum class ScreenForm { Ascii, Ansi, Graphic, Other };

// The form of `fileName` by its extension (in any letter case).
ScreenForm FormOf(const ConfigRecord& config, std::string_view fileName);

// The BBS package's clear-screen code ("@CLS@"); empty for Disabled.
std::string_view ClearScreenCode(const ConfigRecord& config);

struct ScreenArchive {
  IoError Error;        // of reading the file; 100 when it is damaged
  std::string Problem;  // why it could not be read whole, in words
  std::string Short;    // the same for a message box, where it needs cutting
  ArchiveScan Scan;
};

// The largest archive read: holiday screens are a few kilobytes each, and the
// archive is read whole into memory.
constexpr std::size_t ScreenArchiveMaxBytes = std::size_t{256} << 20;

// Reads the archive file at `path` whole through the file layer and lists it;
// one larger than ScreenArchiveMaxBytes is refused (8, not enough memory).
ScreenArchive ReadScreenArchive(const std::string& path, const ArchiveScanOptions& options = {});

struct ScreenFile {
  std::vector<std::uint8_t> Bytes;
  // Why it cannot be had, naming the file, for a message; empty when found.
  // With an I/O error, only the file's name: the error's text follows it.
  std::string Problem;
  IoError Error;
};

// The most of a screen file that is read to show it.
constexpr std::size_t ScreenFileShownBytes = 1 << 20;

// The screen file `name`, from the source path or else from the archive.
ScreenFile ReadScreenFile(const ConfigRecord& config, std::string_view name);

// The screen files `names` at once, each as ReadScreenFile gives it; the
// archive is read once for all of them.
std::vector<ScreenFile> ReadScreenFiles(const ConfigRecord& config,
                                        const std::vector<std::string>& names);

struct OtherForm {
  std::string_view Label;  // "ASCII", "ANSI", "graphic"
  std::string Name;
};

// The same screen as `stored` with the other configured extensions: ASCII,
// ANSI and (with graphic support) graphic, each name once and none `stored`.
std::vector<OtherForm> OtherForms(const ConfigRecord& config, std::string_view stored);

// The forms of the screen stored as `name`: `name` first, then the same
// screen with the configured ASCII, ANSI and (with graphic support) graphic
// extensions, each name once.
std::vector<std::string> ScreenFormNames(const ConfigRecord& config, std::string_view name);

}  // namespace festra
