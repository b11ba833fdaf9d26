// The program from start-up to the exit reminder, on the current terminal.
#pragma once

#include "util/date.h"

namespace festra {

// Brings up the user interface, paints the background and the title line,
// loads the configuration, runs the main menu and leaves the exit reminder on
// rows 1 to 10 of the screen. Gives the exit code. A stop (ProgramStop) passes
// through to the caller.
int RunFestra(const DateRecord& today);

// The parts of the run, for the tests.
void PaintBackground();
void DrawTitleLine();
void RunMainMenu();
void ShowExitReminder();

}  // namespace festra
