// What the end-to-end tests of printing share: a holiday list longer than a
// pipe holds, the holiday menu seen again after a job, and the process group
// of a print command.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "tests/support/pty_session.h"

namespace festra::testing {

// Makes the sample FESTRA.DAT in `dir` (37 holidays) 27 times as long: 999
// holidays, a printout of about 80 KB.
void WriteBigHolidayFile(const std::filesystem::path& dir);

// The holiday menu is back, with no box of a print job over it.
bool BackInMenu(const e2e::PtySession& s);

// Whether a process other than a zombie is in the process group `pgid`.
bool GroupAlive(pid_t pgid);
// Waits up to `ms` for the group to end; true when it has.
bool GroupEnds(pid_t pgid, int ms);

}  // namespace festra::testing
