// The writer's side of the dialog locks, for the files room alone: it takes a
// descriptor. No layer above the platform includes it (scripts/layers.txt).
#pragma once

#include <cstdint>

#include "platform/files/file_lock.h"

namespace festra {

struct FileLockMove {
  // An atomic replace: the lock moves to the new file before it takes the
  // name, so that nobody finds the name unlocked. Takes the lock on `newFd`
  // for every lock held on the file (device, inode); false when that fails.
  static bool PrepareMove(std::uint64_t device, std::uint64_t inode, int newFd);
  // After the rename: the locks let go of the old file. After a failed rename:
  // `moved` false drops the lock taken on the new file.
  static void FinishMove(std::uint64_t device, std::uint64_t inode, bool moved);
};

}  // namespace festra
