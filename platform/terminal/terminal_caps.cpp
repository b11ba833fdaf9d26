#include "platform/terminal/terminal_caps.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/locale/locale_text.h"

namespace festra {

namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

// Terminals that say what they are (in TERM or a variable of their own) and
// read DECSCUSR 0 as the cursor their user configured. A variable can come
// from the terminal a window was started from, so xterm's own goes first.
bool CursorStyleZeroIsUsers(std::string_view term, const TerminalEnvironment& env) {
  for (std::string_view name : {"rxvt-unicode", "xterm-kitty", "foot", "alacritty", "wezterm"})
    if (term.substr(0, name.size()) == name) return true;
  if (Set(env.XtermVersion)) return false;
  return Set(env.VteVersion) ||
         (env.TermProgram != nullptr && std::string_view(env.TermProgram) == "WezTerm");
}

}  // namespace

TerminalCaps CapsFrom(const TerminalEnvironment& env) {
  TerminalCaps caps;
  const std::string_view t = env.Term != nullptr ? env.Term : "";
  const bool dumb = t.empty() || t == "dumb";
  caps.CursorAddressing = !dumb;
  caps.LinuxConsole = t.substr(0, 5) == "linux";
  // GNU screen holds a lone ESC from the keyboard until the next key arrives
  // while the program in its window has mouse reporting on: there the
  // program does without the mouse, so that Esc works.
  const bool tmux = Set(env.Tmux);
  const bool gnuScreen = Set(env.Sty) || (t.substr(0, 6) == "screen" && !tmux);
  caps.Mouse = !dumb && !gnuScreen;
  caps.ModifyOtherKeys = !dumb && !caps.LinuxConsole;
  // tmux comes first: the variables of the terminal it runs in are still
  // there, and it is tmux that reads the sequences. GNU screen passes no
  // cursor style on, and the console and screen know no DCS query and would
  // show it as text.
  const bool other = !dumb && !caps.LinuxConsole && !gnuScreen;
  caps.CursorStyleZero = other && (tmux || CursorStyleZeroIsUsers(t, env));
  caps.AskCursorStyle = other && !caps.CursorStyleZero;
  // Monochrome terminals: the dumb one, the DEC VT family, and the "-m"/"-mono"
  // variants that terminal descriptions use for no colours.
  const bool mono = dumb || t.substr(0, 2) == "vt" || EndsWith(t, "-m") || EndsWith(t, "-mono");
  caps.Colour = !mono && (env.NoColor == nullptr || *env.NoColor == '\0');
  if (Set(env.Charset))
    caps.Charset = TerminalCharset::Setting(env.Charset);
  else
    caps.Charset = TerminalCharset::Named(env.Codeset != nullptr ? env.Codeset : "UTF-8");
  return caps;
}

TerminalCaps DetectTerminalCaps() {
  const std::string codeset = LocaleCodeset();
  TerminalEnvironment env;
  env.Term = std::getenv("TERM");
  env.NoColor = std::getenv("NO_COLOR");
  env.Codeset = codeset.c_str();
  env.Charset = std::getenv("FESTRA_CHARSET");
  env.Sty = std::getenv("STY");
  env.Tmux = std::getenv("TMUX");
  env.XtermVersion = std::getenv("XTERM_VERSION");
  env.VteVersion = std::getenv("VTE_VERSION");
  env.TermProgram = std::getenv("TERM_PROGRAM");
  return CapsFrom(env);
}

}  // namespace festra
