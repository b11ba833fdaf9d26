// Printing a file on the chosen printer: the dialog before printing, the port
// check, then the job's byte stream (print_stream.h) a line at a time to the
// port, under a progress box from which any key offers to abort. The port
// never makes it wait: while the port takes nothing the keys are still read,
// and the port only tells what happened; the questions are asked here. After
// the last line a print command, which then gets the whole job, is waited for
// under a box from which Esc stops it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/keys.h"

namespace festra {

// What one call of PrintFile keeps while it prints, besides the page and line
// its stream counts.
struct PrintJobState {
  KeyCode AbortKey = 0;  // Esc ends the job before the next line
  bool Failed = false;   // the print command ended with an error (already told)
};

// How a print job went.
enum class PrintOutcome {
  NotStarted,  // refused before the first line: the dialog, the port check
  Finished,    // every line taken, and a print command ended well
  Aborted,     // the user ended it, or stopped waiting for the command
  Failed,      // the print command failed; the user has been told how
};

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
// Asks again while the parallel port is not ready; false when the user gave up.
[[nodiscard]] bool WaitLptReady(KeyCode& abortKey);
// Sets COM port `com` (0 to 3) up; true when it reports ready.
[[nodiscard]] bool InitSerialPort(int com, std::uint8_t baudRate, std::uint8_t parity,
                                  std::uint8_t dataBits, std::uint8_t stopBits);
// Takes the waiting key and asks "Abort Print Job?"; Yes sets `abortKey` to Esc.
void AskAbortPrint(KeyCode& abortKey);

// How long a busy port may take nothing before the user is asked what to do.
void SetPortPatience(std::chrono::milliseconds patience);
std::chrono::milliseconds PortPatience();

}  // namespace festra
