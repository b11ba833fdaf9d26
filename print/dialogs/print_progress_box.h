// The box a print job runs under: its title, the page and line being
// printed, and the key that aborts it; after the last line, while the print
// command is still at work, the key that stops waiting for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace festra {

struct ProgressBox {
  int Left = 0;   // the box's left column
  int Width = 0;  // the width of its texts
};

// Draws the box for printing `fileName` (at most 80 characters) and shows it.
ProgressBox DrawProgressBox(std::string_view fileName);
// "Page: p  Line: l", shown at once.
void ShowProgress(const ProgressBox& box, std::uint16_t page, std::uint16_t line);
// "Waiting for print command" and "<ESC> Stop Waiting", shown at once.
void ShowWaitingForCommand(const ProgressBox& box);

}  // namespace festra
