// Files by name in the current directory, with every failure given as the DOS
// error number that the message layer knows how to word.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "platform/files/file_stamp.h"

namespace festra {

// Names are looked up whatever their letter case (FindFileName).

// 0 when the name can be looked up, else the DOS error (2 or 3 when absent).
[[nodiscard]] IoError FileAttributes(const std::string& name);

class DosFile {
 public:
  enum class Mode { Read, ReadWrite, Create };

  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();

  // Create makes a new empty file or truncates an existing one. Only a
  // regular file opens; anything else is access denied. Read and ReadWrite
  // first complete an interrupted save of the file (platform/files/save_journal.h);
  // where that cannot be done, the file reads as that save leaves it.
  [[nodiscard]] IoError Open(const std::string& name, Mode mode);
  // Reads up to `size` bytes; `got` tells how many came (fewer at the end).
  [[nodiscard]] IoError Read(void* data, std::size_t size, std::size_t& got);
  [[nodiscard]] IoError Write(const void* data, std::size_t size);
  [[nodiscard]] IoError Seek(std::uint64_t offset);
  [[nodiscard]] IoError Size(std::uint64_t& size);
  // Not [[nodiscard]]: after a read a failed close loses nothing.
  IoError Close();
  // The open file's identity, size and modification time into the stamp.
  [[nodiscard]] IoError Status(FileStamp& stamp);
  bool IsOpen() const { return fd_ >= 0; }

 private:
  // The platform's rooms hand it a file they opened
  // (platform/files/posix/dos_file_posix.h).
  friend struct DosFileDescriptor;
  int fd_ = -1;
  // The file as an interrupted save leaves it, when that is what it reads.
  bool viewed_ = false;
  std::vector<std::uint8_t> view_;
  std::size_t viewAt_ = 0;
};

// The whole file, or its first `limit` bytes.
[[nodiscard]] IoError ReadFileBytes(const std::string& name, std::vector<std::uint8_t>& out,
                                    std::size_t limit = SIZE_MAX);

// Rewrites the file's content through RewriteFile (platform/files/file_rewrite.h),
// which keeps the file the name reaches; with `keepTail`, old bytes beyond the
// new content stay, else the file ends with the new content.
[[nodiscard]] IoError ReplaceFileContents(const std::string& name,
                                          std::span<const std::uint8_t> bytes, bool keepTail);

// Appends bytes at the end of the file, creating it when missing.
[[nodiscard]] IoError AppendFileBytes(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace festra
