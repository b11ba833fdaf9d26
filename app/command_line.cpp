#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace festra {

namespace {

std::string YearCheck(std::string_view value) {
  const bool digits = !value.empty() && value.size() <= 4 &&
                      value.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits && std::stoi(std::string(value)) >= 1) return "";
  return "a year from 1 to 9999";
}

std::string SortCheck(std::string_view value) {
  return value == "file" || value == "name" || value == "date" ? "" : "file, name or date";
}

// An empty name would leave festra in the current directory, not in the one
// meant.
std::string DirectoryCheck(std::string_view value) {
  return value.empty() ? "a directory name" : "";
}

constexpr std::array Options = {
    CommandLineOption{'h', "help", "", "print this help and exit", &CommandLine::Help},
    CommandLineOption{'V', "version", "", "print the version, copyright and licence and exit",
                      &CommandLine::Version},
    CommandLineOption{'l', "list", "", "print the holiday list and exit", &CommandLine::List},
    CommandLineOption{'\0', "csv", "", "print the holiday list as CSV and exit", &CommandLine::Csv},
    CommandLineOption{'\0', "check", "", "check that the screens and target paths are there",
                      &CommandLine::Check},
    CommandLineOption{'\0', "verbose", "", "with --check: the found ones too",
                      &CommandLine::Verbose},
    CommandLineOption{'y', "year", "YYYY", "show the holiday dates of that year",
                      &CommandLine::Year, YearCheck},
    CommandLineOption{'s', "sort", "ORDER", "list in file, name or date order", &CommandLine::Sort,
                      SortCheck},
    CommandLineOption{'d', "directory", "DIR", "work on the data files in DIR",
                      &CommandLine::Directory, DirectoryCheck},
};

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::string LongName(const CommandLineOption& option) {
  return "--" + std::string(option.LongName);
}

class Finder {
 public:
  Finder(std::span<const CommandLineOption> options, std::vector<FoundOption>& found,
         std::string& error)
      : options_(options), found_(found), error_(error) {}

  // As GNU getopt takes them: the name in full, or a prefix of just one name.
  // Null when none fits; an ambiguous prefix has failed with its candidates.
  const CommandLineOption* Long(std::string_view name, std::string_view written) {
    if (name.empty()) {
      Fail("unknown option " + Quoted(written));
      return nullptr;
    }
    std::vector<const CommandLineOption*> fits;
    for (const CommandLineOption& option : options_) {
      if (option.LongName == name) return &option;
      if (option.LongName.starts_with(name)) fits.push_back(&option);
    }
    if (fits.size() == 1) return fits.front();
    if (fits.empty()) {
      Fail("unknown option " + Quoted(written));
      return nullptr;
    }
    std::string names;
    for (const CommandLineOption* option : fits) names += " " + Quoted(LongName(*option));
    Fail("option " + Quoted(written) + " is ambiguous; possibilities:" + names);
    return nullptr;
  }

  const CommandLineOption* Short(char name) const {
    for (const CommandLineOption& option : options_)
      if (option.ShortName != '\0' && option.ShortName == name) return &option;
    return nullptr;
  }

  // `written` is the option as the user wrote it, for the messages.
  bool Add(const CommandLineOption& option, std::string_view written,
           std::optional<std::string_view> value) {
    if (option.ValueName.empty()) {
      if (value) return Fail("option " + Quoted(written) + " takes no value");
      found_.push_back({&option, {}});
      return true;
    }
    if (!value) {
      return Fail("option " + Quoted(written) + " needs a value (" + std::string(option.ValueName) +
                  ")");
    }
    if (option.Check != nullptr) {
      const std::string need = option.Check(*value);
      if (!need.empty()) {
        return Fail("invalid value " + Quoted(*value) + " for " + Quoted(written) +
                    ": it must be " + need);
      }
    }
    found_.push_back({&option, std::string(*value)});
    return true;
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

 private:
  std::span<const CommandLineOption> options_;
  std::vector<FoundOption>& found_;
  std::string& error_;
};

}  // namespace

std::span<const CommandLineOption> CommandLineOptions() {
  return Options;
}

bool FindOptions(int argc, const char* const* argv, std::span<const CommandLineOption> options,
                 std::vector<FoundOption>& found, std::string& error) {
  Finder finder(options, found, error);
  std::optional<std::string_view> none;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto next = [&]() -> std::optional<std::string_view> {
      if (i + 1 < argc) return argv[++i];
      return none;
    };
    // festra takes no file or other operand: after "--" too, whatever comes is extra.
    if (arg == "--") {
      if (i + 1 < argc) return finder.Fail("unexpected argument " + Quoted(argv[i + 1]));
      return true;
    }
    if (arg.size() < 2 || arg[0] != '-') return finder.Fail("unexpected argument " + Quoted(arg));
    if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      const CommandLineOption* option =
          finder.Long(arg.substr(2, equals - 2), arg.substr(0, equals));
      if (option == nullptr) return false;
      const std::string written = LongName(*option);
      std::optional<std::string_view> value;
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (!option->ValueName.empty()) {
        value = next();
      }
      if (!finder.Add(*option, written, value)) return false;
      continue;
    }
    // Short options: several flags in one argument ("-hV"); one that takes a
    // value takes the rest of the argument, or the next argument.
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const std::string written = std::string("-") + arg[k];
      const CommandLineOption* option = finder.Short(arg[k]);
      if (option == nullptr) return finder.Fail("unknown option " + Quoted(written));
      std::optional<std::string_view> value;
      if (!option->ValueName.empty()) {
        value = k + 1 < arg.size() ? std::optional(arg.substr(k + 1)) : next();
        k = arg.size();
      }
      if (!finder.Add(*option, written, value)) return false;
    }
  }
  return true;
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
  line = CommandLine{};
  std::vector<FoundOption> found;
  if (!FindOptions(argc, argv, Options, found, error)) return false;
  // A repeated option: the last one counts.
  for (const FoundOption& f : found) {
    if (auto* flag = std::get_if<bool CommandLine::*>(&f.Option->Target)) {
      line.*(*flag) = true;
    } else {
      line.*std::get<std::optional<std::string> CommandLine::*>(f.Option->Target) = f.Value;
    }
  }
  if (line.List && line.Csv) {
    error = "options '--list' and '--csv' cannot be used together";
    return false;
  }
  if (line.Sort && !line.List && !line.Csv) {
    error = "option '--sort' needs '--list' or '--csv'";
    return false;
  }
  if (line.Check && (line.List || line.Csv)) {
    error = std::string("option '--check' cannot be used with '") +
            (line.List ? "--list" : "--csv") + "'";
    return false;
  }
  if (line.Verbose && !line.Check) {
    error = "option '--verbose' needs '--check'";
    return false;
  }
  return true;
}

int YearOption(const std::string& value) {
  return std::stoi(value);
}

std::uint8_t SortOption(const std::string& value) {
  if (value == "name") return 1;
  if (value == "date") return 2;
  return 0;
}

std::string OptionsHelp() {
  // Names in one column and help texts in the next, as GNU programs print them.
  auto names = [](const CommandLineOption& option) {
    std::string text =
        option.ShortName != '\0' ? std::string("-") + option.ShortName + ", " : std::string("    ");
    text += LongName(option);
    if (!option.ValueName.empty()) text += " " + std::string(option.ValueName);
    return text;
  };
  std::size_t width = 0;
  for (const CommandLineOption& option : Options) width = std::max(width, names(option).size());
  std::string help;
  for (const CommandLineOption& option : Options) {
    std::string row = "  " + names(option);
    row.resize(width + 4, ' ');
    help += row + std::string(option.Help) + "\n";
  }
  return help;
}

}  // namespace festra
