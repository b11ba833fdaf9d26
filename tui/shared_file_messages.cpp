#include "tui/shared_file_messages.h"

#include "tui/messages.h"

namespace festra {

bool LockForDialog(FileLock& lock, const std::string& fileName) {
  pid_t holder = 0;
  if (lock.Acquire(fileName, holder)) return true;
  ShowMessage(holder > 0 ? fileName + " is in use by process " + std::to_string(holder) + "!"
                         : fileName + " is in use by another festra!");
  return false;
}

void ShowFileChanged(const std::string& fileName) {
  ShowMessage(fileName + " was changed elsewhere! Not saved, loaded again.");
}

}  // namespace festra
