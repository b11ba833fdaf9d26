// The process groups of the commands the program runs (a printer port's
// command), kept so that a signal that ends the program ends them too, with
// everything they started: a command left behind would go on printing a job
// the user was told had not been printed.
#pragma once

#include <sys/types.h>

namespace festra {

// Keeps `pgid` from the moment its command starts. The caller holds the
// signals back from before the start until it is kept, so that no handler can
// run in between.
void KeepCommandGroup(pid_t pgid);
// Forgets it once no process is left in it (its id may then be given to
// another process).
void ForgetCommandGroup(pid_t pgid);
// Ends every group kept: SIGTERM, a short wait while what has ended is
// reaped, then SIGKILL to what is left. Safe in a signal handler (it uses
// kill, waitpid and poll only); the groups stay kept.
void EndCommandGroups();

}  // namespace festra
