// What the terminal the program runs on can do, from TERM, NO_COLOR, the
// locale's character set and FESTRA_CHARSET (there is no terminal database to ask).
#pragma once

#include "platform/terminal_charset.h"

namespace festra {

struct TerminalCaps {
  bool CursorAddressing = true;  // can place the cursor: a full-screen program can run
  bool Colour = false;           // shows colours: the colour column of the scheme
  TerminalCharset Charset{};     // what the terminal shows and sends
  bool LinuxConsole = false;     // the Linux console's own sequences (cursor shape, bell pitch)
  bool Mouse = false;            // may report the mouse
  bool ModifyOtherKeys = false;  // may be asked to report Ctrl+Enter and the like
  bool AskCursorStyle = false;   // may be asked its cursor style (DECRQSS); others print it
  bool Utf8() const { return Charset.kind() == TerminalCharset::Kind::Utf8; }
};

// The environment as found; each null when unset.
struct TerminalEnvironment {
  const char* Term = nullptr;
  const char* NoColor = nullptr;
  const char* Codeset = nullptr;  // the locale's character set
  const char* Charset = nullptr;  // FESTRA_CHARSET: a character set instead of the locale's
  const char* Sty = nullptr;      // set by GNU screen in its windows
  const char* Tmux = nullptr;     // set by tmux in its panes
};

TerminalCaps CapsFrom(const TerminalEnvironment& env);
// The same for this process's environment and locale.
TerminalCaps DetectTerminalCaps();

}  // namespace festra
