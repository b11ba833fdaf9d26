// Advisory locks that tell two festra sessions apart while a dialog holds a
// working copy of a data file: the second one is told which process has it.
#pragma once

#include <cstdint>
#include <string>

namespace festra {

class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Locks the file that `name` reaches (links followed, any letter case).
  // True when this process holds it now, or when it cannot be locked at all
  // (no such file, no write permission, no locks on that file system): there
  // is then nobody to keep out. False when another process holds it; `holder`
  // is its process id (0 when it could not be told).
  bool Acquire(const std::string& name, int& holder);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  friend struct FileLockMove;  // the writer's side, platform/files/posix/file_lock_move.h
  int fd_ = -1;
  int pendingFd_ = -1;  // the new file's, between PrepareMove and FinishMove
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

}  // namespace festra
