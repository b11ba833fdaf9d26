// The process groups of the commands the program runs (a printer port's
// command), kept so that a signal that ends the program ends them too: a
// command left behind would take the end of its input for the end of a whole
// job and print half of it.
#pragma once

#include <sys/types.h>

namespace festra {

// Keeps `pgid` from the moment its command starts. The caller holds the
// signals back from before the start until it is kept, so that no handler can
// run in between.
void KeepCommandGroup(pid_t pgid);
// Forgets it once its leader has ended, before the leader is reaped (while
// the id cannot yet be anyone else's).
void ForgetCommandGroup(pid_t pgid);
// SIGTERM to every group kept. Safe in a signal handler; the groups stay
// kept, their commands are still reaped by whoever started them.
void EndCommandGroups();

}  // namespace festra
