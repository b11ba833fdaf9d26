// The steps every new file of the files room takes to be found only whole:
// made without a name (O_TMPFILE) and locked before anyone can see it, written
// and flushed, then linked in under its name, and the directory flushed so
// that the name stays. For the files room's own code.
#pragma once

#include <span>
#include <string>

namespace festra {

// Flushes the directory's entries (a name made or removed) to the disk.
void SyncDirectory(const std::string& dir);
// Whether the open file `fd` still has the name `path`: not removed (by the
// save that made it, or an opener that found it empty) since it was opened.
bool StillNamed(int fd, const std::string& path);

// A new file in `dir` with no name yet, locked (flock, exclusive) by the
// descriptor returned; -1 with errno set when the file system or /proc cannot
// give one (the caller then makes a named file of its own).
int MakeUnnamed(const std::string& dir, unsigned mode);
// Links the unnamed file `fd` in as `path`, which must not exist; 0 or the
// errno (EEXIST when it does).
int LinkUnnamed(int fd, const std::string& path);

// The whole sequence for a small file: `bytes` written to a new file that
// takes the name `path` (which must not exist) only when it is flushed, held
// locked by `fd`. Without O_TMPFILE the file is made under its name and locked
// at once. With `group` (not -1) it gets that group first where the user may
// give it. 0 or the errno; EEXIST when the name is taken.
int WriteNewFile(const std::string& path, std::span<const unsigned char> bytes, unsigned mode,
                 int& fd, long group = -1);

}  // namespace festra
