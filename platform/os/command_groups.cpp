#include "platform/os/command_groups.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>

#include "platform/os/posix_helpers.h"

namespace festra {

namespace {

// One per printer port is all the program ever runs at once; 0 is a free slot.
constexpr int Slots = 16;
std::atomic<pid_t> groups[Slots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads the groups");

// How long the commands have after SIGTERM, looked at this often.
constexpr int TermGraceMs = 1000;
constexpr int LookMs = 10;

// Reaps what of the group has ended (the program adopts the orphans of its
// commands); true when no process is left in it.
bool GroupGone(pid_t pgid) {
  int status = 0;
  while (RetryOnInterrupt([&] { return ::waitpid(-pgid, &status, WNOHANG); }) > 0) {
  }
  return ::kill(-pgid, 0) != 0 && errno == ESRCH;
}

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
  bool alive[Slots] = {};
  bool any = false;
  for (int i = 0; i < Slots; ++i) {
    const pid_t pgid = groups[i].load();
    alive[i] = pgid > 0 && ::kill(-pgid, SIGTERM) == 0;
    any = any || alive[i];
  }
  for (int waited = 0; any && waited < TermGraceMs; waited += LookMs) {
    ::poll(nullptr, 0, LookMs);
    any = false;
    for (int i = 0; i < Slots; ++i) {
      if (alive[i] && GroupGone(groups[i].load())) alive[i] = false;
      any = any || alive[i];
    }
  }
  for (int i = 0; i < Slots; ++i)
    if (alive[i]) ::kill(-groups[i].load(), SIGKILL);
  errno = saved;
}

}  // namespace festra
