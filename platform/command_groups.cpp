#include "platform/command_groups.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

namespace festra {

namespace {

// One per printer port is all the program ever runs at once; 0 is a free slot.
constexpr int Slots = 16;
std::atomic<pid_t> groups[Slots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads the groups");

}  // namespace

void KeepCommandGroup(pid_t pgid) {
  if (pgid <= 0) return;
  for (auto& slot : groups) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, pgid)) return;
  }
}

void ForgetCommandGroup(pid_t pgid) {
  if (pgid <= 0) return;
  for (auto& slot : groups) {
    pid_t kept = pgid;
    if (slot.compare_exchange_strong(kept, 0)) return;
  }
}

void EndCommandGroups() {
  const int saved = errno;
  for (auto& slot : groups) {
    const pid_t pgid = slot.load();
    if (pgid > 0) ::kill(-pgid, SIGTERM);
  }
  errno = saved;
}

}  // namespace festra
