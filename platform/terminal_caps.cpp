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

bool IsUtf8(std::string_view codeset) {
  std::string plain;
  for (char c : codeset)
    if (c != '-' && c != '_') plain.push_back(static_cast<char>(c | 0x20));
  return plain == "utf8";
}

}  // namespace

TerminalCaps CapsFrom(const char* term, const char* noColor, const char* codeset) {
  TerminalCaps caps;
  const std::string_view t = term != nullptr ? term : "";
  const bool dumb = t.empty() || t == "dumb";
  caps.LinuxConsole = t.substr(0, 5) == "linux";
  caps.Mouse = !dumb;
  caps.ModifyOtherKeys = !dumb && !caps.LinuxConsole;
  // Monochrome terminals: the dumb one, the DEC VT family, and the "-m"/"-mono"
  // variants that terminal descriptions use for no colours.
  const bool mono = dumb || t.substr(0, 2) == "vt" || EndsWith(t, "-m") || EndsWith(t, "-mono");
  caps.Colour = !mono && (noColor == nullptr || *noColor == '\0');
  caps.Utf8 = codeset == nullptr || IsUtf8(codeset);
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
  return CapsFrom(std::getenv("TERM"), std::getenv("NO_COLOR"),
                  codeset.empty() ? "ANSI_X3.4-1968" : codeset.c_str());
}

}  // namespace festra
