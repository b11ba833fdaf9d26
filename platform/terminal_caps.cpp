#include "platform/terminal_caps.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/locale_text.h"

namespace festra {

namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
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
  const bool gnuScreen = (env.Sty != nullptr && *env.Sty != '\0') ||
                         (t.substr(0, 6) == "screen" && env.Tmux == nullptr);
  caps.Mouse = !dumb && !gnuScreen;
  caps.ModifyOtherKeys = !dumb && !caps.LinuxConsole;
  // The console and GNU screen know no DCS query and would show it as text.
  caps.AskCursorStyle = !dumb && !caps.LinuxConsole && !gnuScreen;
  // Monochrome terminals: the dumb one, the DEC VT family, and the "-m"/"-mono"
  // variants that terminal descriptions use for no colours.
  const bool mono = dumb || t.substr(0, 2) == "vt" || EndsWith(t, "-m") || EndsWith(t, "-mono");
  caps.Colour = !mono && (env.NoColor == nullptr || *env.NoColor == '\0');
  const char* charset = env.Charset != nullptr && *env.Charset != '\0' ? env.Charset : env.Codeset;
  caps.Charset = TerminalCharset::Named(charset != nullptr ? charset : "UTF-8");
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
  return CapsFrom(env);
}

}  // namespace festra
