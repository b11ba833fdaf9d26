// The program from start-up to the exit reminder, on the current terminal.
#pragma once

#include "holidays/holiday_dates.h"
#include "util/date.h"

namespace festra {

// Brings up the user interface, paints the background and the title line,
// loads the configuration, runs the main menu and leaves the exit reminder on
// rows 1 to 10 of the screen, with the dates of `today`'s year and the
// moveable feasts by `feasts`. Gives the exit code. A stop (ProgramStop)
// passes through to the caller.
int RunFestra(const DateRecord& today, FeastRule feasts = FeastRule::Computed);

// The parts of the run, for the tests.
void PaintBackground();
void DrawTitleLine();
void RunMainMenu();
void ShowExitReminder();

}  // namespace festra
