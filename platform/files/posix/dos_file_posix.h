// The files room's POSIX side, for the other rooms of the platform alone (the
// printer room's spool file): errno values turned into DOS errors, a regular
// file opened with open(2) flags, and a descriptor handed to a DosFile. No
// layer above the platform includes it (scripts/layers.txt).
#pragma once

#include <string>

#include "core/io_error.h"
#include "platform/files/dos_file.h"

namespace festra {

// Maps an errno value to the nearest DOS error; `writing` turns the errors
// that only a write can meet (no space, file too large) into a write error.
[[nodiscard]] IoError DosErrorFromErrno(int err, bool writing = false);
// The same for an operation on `name`: a name whose directory is missing gives
// path not found (3), one missing from its directory file not found (2).
[[nodiscard]] IoError DosErrorForName(int err, const std::string& name, bool writing = false);

// Opens `path` for data (open(2) flags) only when it is a regular file:
// without waiting (a FIFO), without becoming the controlling terminal (a
// terminal device), and then with O_NONBLOCK cleared again. The descriptor, or
// -1 with errno set (EACCES for anything but a regular file, which is then
// closed before any read or write).
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0666);

struct DosFileDescriptor {
  // The file takes over an open descriptor, closing what it held.
  static void Adopt(DosFile& file, int fd);
};

}  // namespace festra
