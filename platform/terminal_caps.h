// What the terminal the program runs on can do, from TERM, NO_COLOR and the
// locale's character set (there is no terminal database to ask).
#pragma once

namespace festra {

struct TerminalCaps {
  bool Colour = false;           // shows colours: the colour column of the scheme
  bool Utf8 = true;              // takes UTF-8; otherwise code page 437 bytes are sent as they are
  bool LinuxConsole = false;     // the Linux console's own sequences (cursor shape, bell pitch)
  bool Mouse = false;            // may report the mouse
  bool ModifyOtherKeys = false;  // may be asked to report Ctrl+Enter and the like
};

// `term`, `noColor` and `codeset` as found, each null when unset.
TerminalCaps CapsFrom(const char* term, const char* noColor, const char* codeset);
// The same for this process's environment and locale.
TerminalCaps DetectTerminalCaps();

}  // namespace festra
