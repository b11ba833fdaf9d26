// Files of this process that must not outlive it (the private spool file of a
// print job in $TMPDIR): a signal that ends the program removes them. A fixed
// table of names that a signal handler can read at any moment.
#pragma once

namespace festra {

// Adds `path` (at most 255 bytes; a longer one is not kept); the slot to
// forget it by, or -1. Call with the program's end signals held back, between
// the making of the file and its use.
int KeepExitFile(const char* path);
// Forgets the slot (before the file is removed by its owner).
void ForgetExitFile(int slot);
// Removes every file kept. Safe in a signal handler (unlink only).
void RemoveExitFiles();

}  // namespace festra
