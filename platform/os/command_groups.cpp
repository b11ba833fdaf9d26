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
// The wait status of each group's first process, once reaped.
std::atomic<int> firstStatus[Slots];
std::atomic<bool> firstEnded[Slots];
// Whether a command was ever started: until then the program's children, if
// any, are someone else's to wait for.
std::atomic<bool> commandsStarted{false};
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads the groups");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler writes the statuses");

// How long the commands have after SIGTERM, looked at this often.
constexpr int TermGraceMs = 1000;
constexpr int LookMs = 10;

}  // namespace

void KeepCommandGroup(pid_t pgid) {
  if (pgid <= 0) return;
  commandsStarted = true;
  for (int i = 0; i < Slots; ++i) {
    // A free slot's status was cleared when it was freed.
    pid_t free = 0;
    if (groups[i].compare_exchange_strong(free, pgid)) return;
  }
}

void ForgetCommandGroup(pid_t pgid) {
  if (pgid <= 0) return;
  for (int i = 0; i < Slots; ++i) {
    pid_t kept = pgid;
    if (groups[i].load() != pgid) continue;
    firstEnded[i] = false;
    if (groups[i].compare_exchange_strong(kept, 0)) return;
  }
}

void ReapChildren() {
  if (!commandsStarted) return;
  const int saved = errno;
  for (;;) {
    int status = 0;
    const pid_t got = RetryOnInterrupt([&] { return ::waitpid(-1, &status, WNOHANG); });
    if (got <= 0) break;
    for (int i = 0; i < Slots; ++i) {
      if (groups[i].load() != got) continue;
      firstStatus[i] = status;
      firstEnded[i] = true;
    }
  }
  errno = saved;
}

std::optional<int> TakeFirstProcessStatus(pid_t pgid) {
  for (int i = 0; i < Slots; ++i) {
    if (groups[i].load() != pgid || !firstEnded[i]) continue;
    firstEnded[i] = false;
    return firstStatus[i].load();
  }
  return std::nullopt;
}

bool GroupGone(pid_t pgid) {
  return ::kill(-pgid, 0) != 0 && errno == ESRCH;
}

bool EndGroups(const pid_t* ends, int count, int afterKillMs) {
  const int saved = errno;
  if (count > Slots) count = Slots;
  bool alive[Slots] = {};
  for (int i = 0; i < count; ++i) alive[i] = ends[i] > 0 && ::kill(-ends[i], SIGTERM) == 0;
  // Reaps what has ended and looks again until none is left or `ms` have passed.
  auto settle = [&](int ms) {
    bool any = false;
    for (int waited = 0;; waited += LookMs) {
      ReapChildren();
      any = false;
      for (int i = 0; i < count; ++i) {
        if (alive[i] && GroupGone(ends[i])) alive[i] = false;
        any = any || alive[i];
      }
      if (!any || waited >= ms) break;
      ::poll(nullptr, 0, LookMs);
    }
    return any;
  };
  if (settle(TermGraceMs)) {
    for (int i = 0; i < count; ++i)
      if (alive[i]) ::kill(-ends[i], SIGKILL);
  }
  const bool left = settle(afterKillMs);
  errno = saved;
  return !left;
}

void EndCommandGroups() {
  pid_t kept[Slots];
  int count = 0;
  for (auto& slot : groups) {
    const pid_t pgid = slot.load();
    if (pgid > 0) kept[count++] = pgid;
  }
  EndGroups(kept, count, 0);
}

}  // namespace festra
