// The command line: the options festra is started with, as one table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace festra {

// What the command line asks for. A flag is a bool; an option with a value
// keeps the value as typed (once its row's check has passed), and the caller
// gives it its meaning.
struct CommandLine {
  bool Help = false;
  bool Version = false;
  bool List = false;                     // the holiday list on standard output
  bool Csv = false;                      // the same as CSV
  bool Check = false;                    // are the screens where the swapper looks?
  bool Verbose = false;                  // --check: what was found too
  std::optional<std::string> Year;       // the year of the dates, as FESTRA_TODAY's
  std::optional<std::string> Sort;       // "file", "name" or "date" (--list, --csv)
  std::optional<std::string> Directory;  // where the data files are
};

// One option. A row with a ValueName takes a value ("--name VALUE",
// "--name=VALUE", "-x VALUE" or "-xVALUE") into a std::optional<std::string>
// member; a row without one is a flag.
struct CommandLineOption {
  char ShortName;  // '\0' for a long name only
  std::string_view LongName;
  std::string_view ValueName;  // empty for a flag
  std::string_view Help;
  std::variant<bool CommandLine::*, std::optional<std::string> CommandLine::*> Target;
  // For an option with a value: empty when the value will do, otherwise what
  // it has to be ("a year from 1583 to 3999"). nullptr takes any value.
  std::string (*Check)(std::string_view value) = nullptr;
};

// Every option festra knows, in the order --help lists them.
std::span<const CommandLineOption> CommandLineOptions();

// One option as found on a command line, with its value when it takes one.
struct FoundOption {
  const CommandLineOption* Option;
  std::string Value;
};

// Reads argv[1] onwards against `options`, in order, checking values. On the
// first mistake gives false and a message that names the argument.
[[nodiscard]] bool FindOptions(int argc, const char* const* argv,
                               std::span<const CommandLineOption> options,
                               std::vector<FoundOption>& found, std::string& error);

// Reads argv[1] onwards into `line`. On the first mistake (an unknown option,
// an argument festra does not take, a missing or refused value, --list with
// --csv, --sort without either, --check with either, --verbose without
// --check) gives false and a message that names the
// argument.
[[nodiscard]] bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line,
                                    std::string& error);

// The year of a checked --year value.
int YearOption(const std::string& value);
// The sort method of a checked --sort value: 0 file order, 1 name, 2 date.
std::uint8_t SortOption(const std::string& value);

// The option lines of --help, one per option: "  -h, --help  print ...".
std::string OptionsHelp();

}  // namespace festra
