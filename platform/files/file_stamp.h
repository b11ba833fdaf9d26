// What a load saw of a data file, so that a later rewrite can tell whether
// another program (another festra, the swapper) has changed the file since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/io_error.h"

namespace festra {

class DosFile;

struct FileStamp {
  bool Taken = false;  // a stamp that was never taken checks nothing
  bool Exists = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;
  std::size_t Length = 0;    // how many bytes from the start the digest covers
  std::uint64_t Digest = 0;  // of those bytes
};

// The digest a stamp keeps of the bytes it covers.
std::uint64_t ContentDigest(std::span<const std::uint8_t> bytes);

// Reads the first `limit` bytes of `name` (fewer when the file is shorter) and
// stamps the file as they were read. A missing file gives its DOS error and a
// stamp that says so.
[[nodiscard]] IoError ReadFileStamped(const std::string& name, std::vector<std::uint8_t>& out,
                                      std::size_t limit, FileStamp& stamp);

enum class FileState {
  AsLoaded,  // same file, size, modification time and bytes
  Changed,
  Missing,  // it was there when loaded and is gone now
};

// Stamps an open file from which `loaded` has just been read from its start.
IoError StampOpenFile(DosFile& file, std::span<const std::uint8_t> loaded, FileStamp& stamp);

// What a save that checks the stamp of its load did; a failure that stops the
// program has none.
enum class SaveOutcome {
  Saved,
  Changed,  // another program changed the file: nothing was written
  Failed,   // the error has been reported
};

struct SaveResult {
  SaveOutcome Outcome = SaveOutcome::Saved;
  IoError Error{};  // why it Failed
};

// Compares the file `name` reaches now with the stamp.
FileState CheckFileStamp(const std::string& name, const FileStamp& stamp);

}  // namespace festra
