#include "platform/os/exit_files.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace festra {

namespace {

constexpr int Slots = 4;
constexpr std::size_t PathMax = 256;

struct Slot {
  std::atomic<bool> Used{false};  // set once Path holds the whole name
  char Path[PathMax]{};
};
Slot slots[Slots];
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the slots");

}  // namespace

int KeepExitFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= PathMax) return -1;
  for (int i = 0; i < Slots; ++i) {
    if (slots[i].Used.load()) continue;
    std::memcpy(slots[i].Path, path, length + 1);
    slots[i].Used.store(true);
    return i;
  }
  return -1;
}

void ForgetExitFile(int slot) {
  if (slot >= 0 && slot < Slots) slots[slot].Used.store(false);
}

void RemoveExitFiles() {
  const int saved = errno;
  for (Slot& slot : slots)
    if (slot.Used.load()) ::unlink(slot.Path);
  errno = saved;
}

}  // namespace festra
