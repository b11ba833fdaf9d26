// Printing a file on the chosen printer: the dialog before printing, then the
// print job (print_run.h) under a progress box. The job decides; this draws
// what it shows and asks what it asks: the page and line, "Printer not
// responding", "Abort Print Job?" when a key is pressed between lines or
// while the port takes nothing, and after the last line, while a print
// command is still at work, a box from which Esc stops it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/keys.h"
#include "print/print_run.h"

namespace festra {

// Prints the file (its name cut to 80 characters) after the dialog before
// printing and the port check; does nothing when either refuses.
PrintOutcome PrintFile(std::string_view fileName);

// Prints bytes already read, under the name `fileName`, after the dialog
// before printing; for a spool file read back through the descriptor that
// wrote it, so that nothing planted under its name is opened.
PrintOutcome PrintFileBytes(std::string_view fileName, const std::vector<std::uint8_t>& bytes);

// The part of PrintFile after the dialog: the port check, the progress box and
// the lines, with the current settings and codes.
PrintOutcome SendFileToPrinter(std::string_view fileName);
// The same for bytes already read.
PrintOutcome SendBytesToPrinter(std::string_view fileName, const std::vector<std::uint8_t>& bytes);

// Sends the line, without its trailing blanks, and CR LF (at most 255
// characters in all). A character the port refuses is offered again until the
// user presses Esc at the error, which ends the line and sets `abortKey`.
// While the port is busy the keys are read: any key offers to abort, and a
// port that takes nothing for a while brings up the same error.
void SendLine(std::string_view line, KeyCode& abortKey);

// True when printing may start on the chosen port; the user has been told why not.
[[nodiscard]] bool CheckPortReady();

}  // namespace festra
