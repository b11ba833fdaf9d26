// Files by name in the current directory, with every failure given as the DOS
// error number that the message layer knows how to word.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace festra {

constexpr std::uint16_t DosOk = 0;
constexpr std::uint16_t DosInvalidFunction = 1;
constexpr std::uint16_t DosFileNotFound = 2;
constexpr std::uint16_t DosPathNotFound = 3;
constexpr std::uint16_t DosTooManyOpenFiles = 4;
constexpr std::uint16_t DosAccessDenied = 5;
constexpr std::uint16_t DosInvalidHandle = 6;
constexpr std::uint16_t DosInvalidAccessCode = 12;
constexpr std::uint16_t DosDiskReadError = 100;
constexpr std::uint16_t DosDiskWriteError = 101;
constexpr std::uint16_t DosFileNotOpen = 103;
constexpr std::uint16_t DosWriteProtected = 150;
constexpr std::uint16_t DosDriveNotReady = 152;
constexpr std::uint16_t DosSeekError = 156;
constexpr std::uint16_t DosPrinterNotResponding = 160;
constexpr std::uint16_t DosDeviceReadFault = 161;
constexpr std::uint16_t DosHardwareFailure = 162;

// Maps an errno value to the nearest DOS error; `writing` turns the errors
// that only a write can meet (no space, file too large) into a write error.
std::uint16_t DosErrorFromErrno(int err, bool writing = false);
// The same for an operation on `name`: a name whose directory is missing gives
// path not found (3), one missing from its directory file not found (2).
std::uint16_t DosErrorForName(int err, const std::string& name, bool writing = false);

// Names are looked up whatever their letter case (FindFileName).

// 0 when the name can be looked up, else the DOS error (2 or 3 when absent).
std::uint16_t FileAttributes(const std::string& name);

class DosFile {
 public:
  enum class Mode { Read, ReadWrite, Create };

  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  ~DosFile();

  // Create makes a new empty file or truncates an existing one.
  std::uint16_t Open(const std::string& name, Mode mode);
  // Reads up to `size` bytes; `got` tells how many came (fewer at the end).
  std::uint16_t Read(void* data, std::size_t size, std::size_t& got);
  std::uint16_t Write(const void* data, std::size_t size);
  std::uint16_t Seek(std::uint64_t offset);
  std::uint16_t Size(std::uint64_t& size);
  std::uint16_t Close();
  // The open file's status (fstat).
  std::uint16_t Status(struct stat& st);
  bool IsOpen() const { return fd_ >= 0; }
  // Takes over an open descriptor, closing what it held.
  void Adopt(int fd);

 private:
  int fd_ = -1;
};

// The whole file, or its first `limit` bytes.
std::uint16_t ReadFileBytes(const std::string& name, std::vector<std::uint8_t>& out,
                            std::size_t limit = SIZE_MAX);

// Rewrites the file's content through RewriteFile (platform/file_rewrite.h),
// which keeps the file the name reaches; with `keepTail`, old bytes beyond the
// new content stay, else the file ends with the new content.
std::uint16_t ReplaceFileContents(const std::string& name, std::span<const std::uint8_t> bytes,
                                  bool keepTail);

// Appends bytes at the end of the file, creating it when missing.
std::uint16_t AppendFileBytes(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace festra
