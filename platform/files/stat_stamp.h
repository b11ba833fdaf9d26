// A stamp's file fields from a status the platform's own code has taken.
#pragma once

#include <sys/stat.h>

#include "platform/files/file_stamp.h"

namespace festra {

// Fills the file's identity, size and modification time from `st` and marks
// the stamp taken and the file there; the content fields are left alone.
void StampFrom(const struct stat& st, FileStamp& stamp);

}  // namespace festra
