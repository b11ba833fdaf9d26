// A print job as a report makes it: its lines go into the spool file Print.Tmp,
// which is printed when the job ends. Print.Tmp stays in the current directory
// and the next job overwrites it.
#pragma once

#include <string_view>

namespace festra {

inline const char* const SpoolFileName = "Print.Tmp";

// Loads the printer settings and codes and creates Print.Tmp; false after the
// error has been shown.
[[nodiscard]] bool BeginPrintJob();
// Appends the text and CR LF to Print.Tmp. A write error stops the program.
void PrintJobLine(std::string_view text);
// Reads Print.Tmp back through the descriptor that wrote it, closes it and
// prints what was read.
void EndPrintJob();

}  // namespace festra
