// The process groups of the commands the program runs (a printer port's
// command), kept so that a signal that ends the program ends them too, with
// everything they started: a command left behind would go on printing a job
// the user was told had not been printed. The program adopts what its
// commands leave behind (it is their subreaper), so it reaps here every child
// that ends, and keeps the status of each command's first process for it.
#pragma once

#include <sys/types.h>

#include <optional>

namespace festra {

// Keeps `pgid`, whose first process has that id, from the moment its command
// starts. The caller holds the signals back from before the start until it is
// kept, so that no handler can run in between.
void KeepCommandGroup(pid_t pgid);
// Forgets it once no process is left in it (its id may then be given to
// another process).
void ForgetCommandGroup(pid_t pgid);

// Reaps every child of the program that has ended: the first processes of
// the commands, and whatever the program adopted from them, whichever group
// or session it ended in. Does nothing before the first command is kept.
// Safe in a signal handler.
void ReapChildren();
// The wait status of the first process of kept group `pgid`, once it has
// ended and been reaped; given once.
std::optional<int> TakeFirstProcessStatus(pid_t pgid);
// Whether no process is left in group `pgid`.
bool GroupGone(pid_t pgid);

// The one way the program ends its commands: SIGTERM to each group, up to a
// second for them to end while what ends is reaped, SIGKILL to what is left,
// then up to `afterKillMs` for that to be gone. True when every group is.
// Safe in a signal handler (it uses kill, waitpid and poll only).
bool EndGroups(const pid_t* groups, int count, int afterKillMs);
// Ends every group kept, not waiting after SIGKILL; the groups stay kept.
void EndCommandGroups();

}  // namespace festra
