#include "platform/terminal_caps.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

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
  // The character set of the user's locale; the program itself keeps the C
  // locale so that nothing else changes with it.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    codeset = nl_langinfo(CODESET);
  } else {
    // A locale that is named but not installed: its name still tells the character set.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == '\0') continue;
      const std::string_view v = value;
      const auto dot = v.find('.');
      if (dot != std::string_view::npos) codeset = v.substr(dot + 1, v.find('@') - dot - 1);
      break;
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  TerminalEnvironment env;
  env.Term = std::getenv("TERM");
  env.NoColor = std::getenv("NO_COLOR");
  env.Codeset = codeset.empty() ? "ANSI_X3.4-1968" : codeset.c_str();
  env.Charset = std::getenv("FESTRA_CHARSET");
  env.Sty = std::getenv("STY");
  env.Tmux = std::getenv("TMUX");
  return CapsFrom(env);
}

}  // namespace festra
