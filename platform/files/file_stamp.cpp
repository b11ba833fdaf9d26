/*
 * Records what a data file looked like when its bytes were read and later tells whether the file
 * is still that one. Identity, size and modification time come from fstat on an open descriptor,
 * the digest from the loaded bytes. CheckFileStamp compares the cheap fields first and reads
 * content only when they agree.
 */
#include "platform/files/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos_file.h"
#include "platform/files/file_name_case.h"
#include "platform/files/stat_stamp.h"
#include "platform/os/posix_helpers.h"

namespace festra {

void StampFrom(const struct stat& st, FileStamp& stamp) {
  stamp.Taken = true;
  stamp.Exists = true;
  stamp.Device = static_cast<std::uint64_t>(st.st_dev);
  stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.Size = static_cast<std::uint64_t>(st.st_size);
  stamp.ModifiedSeconds = st.st_mtim.tv_sec;
  stamp.ModifiedNanoseconds = st.st_mtim.tv_nsec;
}

// Multiplication wraps modulo 2^64, and byte order matters; an empty span gives the starting
// value.
std::uint64_t ContentDigest(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (const std::uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

IoError ReadFileStamped(const std::string& name, std::vector<std::uint8_t>& out, std::size_t limit,
                        FileStamp& stamp) {
  out.clear();
  // Set before the open, so a failed open leaves Taken true and Exists false; CheckFileStamp then
  // answers Changed if a file has appeared under the name.
  stamp = FileStamp{};
  stamp.Taken = true;
  DosFile file;
  if (const auto err = file.Open(name, DosFile::Mode::Read)) return err;
  std::uint64_t size = 0;
  if (const auto err = file.Size(size)) return err;
  // With a limit of 100, a 40-byte file gets a 40-byte buffer and a 250-byte file gets 100.
  out.resize(size < limit ? static_cast<std::size_t>(size) : limit);
  std::size_t got = 0;
  if (const auto err = file.Read(out.data(), out.size(), got)) {
    out.clear();
    return err;
  }
  out.resize(got);
  // The stamp comes from the file the bytes came from, not from the name again.
  (void)file.Status(stamp);
  // Length is what was really read, which may be less than Size; the later check must hash exactly
  // this many bytes.
  stamp.Length = got;
  stamp.Digest = ContentDigest(out);
  return DosOk;
}

IoError StampOpenFile(DosFile& file, std::span<const std::uint8_t> loaded, FileStamp& stamp) {
  stamp = FileStamp{};
  stamp.Taken = true;
  if (const auto err = file.Status(stamp)) return err;
  stamp.Length = loaded.size();
  stamp.Digest = ContentDigest(loaded);
  return DosOk;
}

FileState CheckFileStamp(const std::string& name, const FileStamp& stamp) {
  const std::string found = FindFileName(name);
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; S_ISREG below then rejects it.
  const int fd = RetryOnInterrupt(
      [&] { return ::open(found.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
  // Failures other than ENOENT, such as denied permission, count as Changed, because the file
  // can't be shown to be the loaded one.
  if (fd < 0) return errno == ENOENT ? FileState::Missing : FileState::Changed;
  struct stat st;
  FileState state = FileState::Changed;
  if (stamp.Exists && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    FileStamp now;
    StampFrom(st, now);
    if (now.Device == stamp.Device && now.Inode == stamp.Inode && now.Size == stamp.Size &&
        now.ModifiedSeconds == stamp.ModifiedSeconds &&
        now.ModifiedNanoseconds == stamp.ModifiedNanoseconds) {
      // A change within one tick of the clock shows only in the bytes.
      std::vector<std::uint8_t> head;
      if (ReadAllAt(fd, head, 0, stamp.Length) == 0 && head.size() == stamp.Length &&
          ContentDigest(head) == stamp.Digest)
        state = FileState::AsLoaded;
    }
  }
  ::close(fd);
  return state;
}

}  // namespace festra
