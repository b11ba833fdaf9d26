// What the terminal the program runs on can do, from TERM, NO_COLOR, the
// locale's character set, FESTRA_CHARSET and what terminals say of themselves
// in the environment (TMUX, STY, XTERM_VERSION, VTE_VERSION, TERM_PROGRAM);
// there is no terminal database to ask.
#pragma once

#include "platform/locale/terminal_charset.h"

namespace festra {

struct TerminalCaps {
  bool CursorAddressing = true;  // can place the cursor: a full-screen program can run
  bool Colour = false;           // shows colours: the colour column of the scheme
  TerminalCharset Charset{};     // what the terminal shows and sends
  bool LinuxConsole = false;     // the Linux console's own sequences (cursor shape, bell pitch)
  bool Mouse = false;            // may report the mouse
  bool ModifyOtherKeys = false;  // may be asked to report Ctrl+Enter and the like
  // How the cursor's shape can be put back, and so whether it may be changed:
  // by asking the terminal first (DECRQSS, xterm's road; then also its
  // modifyOtherKeys level), or with DECSCUSR 0, which gives the user's own
  // configured cursor back in the terminals known to read it so (tmux, urxvt,
  // VTE, kitty, foot, Alacritty, WezTerm; xterm's 0 is a fixed blinking
  // block). Neither: the shape is left alone. The console has its own.
  bool AskCursorStyle = false;
  bool CursorStyleZero = false;
  bool Utf8() const { return Charset.kind() == TerminalCharset::Kind::Utf8; }
};

// The environment as found; each null when unset.
struct TerminalEnvironment {
  const char* Term = nullptr;
  const char* NoColor = nullptr;
  const char* Codeset = nullptr;       // the locale's character set
  const char* Charset = nullptr;       // FESTRA_CHARSET: a character set instead of the locale's
  const char* Sty = nullptr;           // set by GNU screen in its windows
  const char* Tmux = nullptr;          // set by tmux in its panes
  const char* XtermVersion = nullptr;  // set by xterm in its windows
  const char* VteVersion = nullptr;    // set by VTE terminals (GNOME Terminal and others)
  const char* TermProgram = nullptr;   // set by some terminals to their name
};

TerminalCaps CapsFrom(const TerminalEnvironment& env);
// The same for this process's environment and locale.
TerminalCaps DetectTerminalCaps();

}  // namespace festra
