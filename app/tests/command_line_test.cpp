/*
 * Tests how command-line arguments become options, and which message a wrong line gets. Parse puts
 * a program name before the given arguments and runs ParseCommandLine, after which the tests
 * compare the filled CommandLine or the exact error text. One test calls FindOptions directly with
 * a small table made for it, so its cases do not depend on festra's real options. The last two
 * tests go through the real table and require its entries in the help text and in the manual page.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace festra {
namespace {

struct Parsed {
  bool ok;
  CommandLine line;
  std::string error;
};

Parsed Parse(std::vector<const char*> args) {
  // The parser expects the program's name first, as main receives it.
  args.insert(args.begin(), "festra");
  Parsed p;
  // Unlike main's argv, this array has no null pointer after its last argument, so the parser must
  // go by the count alone.
  p.ok = ParseCommandLine(static_cast<int>(args.size()), args.data(), p.line, p.error);
  return p;
}

TEST(CommandLine, FlagsInEveryForm) {
  struct Case {
    std::vector<const char*> args;
    bool help, version;
  } cases[] = {
      {{}, false, false},
      {{"-h"}, true, false},
      {{"--help"}, true, false},
      {{"-V"}, false, true},
      {{"--version"}, false, true},
      {{"-hV"}, true, true},
      {{"--version", "-h"}, true, true},
      {{"--help", "--"}, true, false},
      {{"--hel"}, true, false},  // an unambiguous prefix, as GNU getopt takes it
      {{"--vers"}, false, true},
      {{"--h", "--versio"}, true, true},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    // The case without arguments has no args[0] to name, and reading it would be out of range.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.line.Help, c.help);
    EXPECT_EQ(p.line.Version, c.version);
  }
}

// The message names the argument at fault, not the first one on the line.
TEST(CommandLine, MistakesNameTheArgument) {
  // In "-hx" and "-help" the 'h' is accepted and the next letter is the one refused. "--ver" fits
  // both --version and --verbose, while "--vers" in the test above fits just one. "--helpful" is
  // longer than the option, so it is no prefix of it, and the empty name in "--=1" is unknown
  // rather than a prefix of everything. After "--" even "--help" is a plain argument.
  struct Case {
    std::vector<const char*> args;
    std::string error;
  } cases[] = {
      {{"--help", "extra"}, "unexpected argument 'extra'"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"-"}, "unexpected argument '-'"},
      {{"--", "--help"}, "unexpected argument '--help'"},
      {{"--helpful"}, "unknown option '--helpful'"},
      {{"--ver"}, "option '--ver' is ambiguous; possibilities: '--version' '--verbose'"},
      {{"--c"}, "option '--c' is ambiguous; possibilities: '--csv' '--check'"},
      {{"--=1"}, "unknown option '--'"},
      {{"--he=1"}, "option '--help' takes no value"},  // named in full once found
      {{"--so"}, "option '--sort' needs a value (ORDER)"},
      {{"-help"}, "unknown option '-e'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.error);
  }
}

// Options that take a value, on a table of their own: every way of writing the
// value, and the errors of a missing or refused one.
std::string OneOfThree(std::string_view value) {
  // An empty answer accepts the value; other text ends the message after "it must be".
  return value == "file" || value == "name" || value == "date" ? "" : "file, name or date";
}

TEST(CommandLine, OptionsWithValues) {
  // An empty third field, as for "list", means that the option takes no value. "directory" has no
  // check function, so even an empty value passes. FindOptions is given no CommandLine to fill, so
  // the members named here play no part in the results.
  const CommandLineOption options[] = {
      {'s', "sort", "ORDER", "", &CommandLine::Help, OneOfThree},
      {'d', "directory", "DIR", "", &CommandLine::Help},
      {'l', "list", "", "", &CommandLine::Version},
  };
  struct Case {
    std::vector<const char*> args;
    std::string found;  // "name=value ..." or the error
  } cases[] = {
      {{"--sort", "name"}, "sort=name"},
      {{"--sort=date"}, "sort=date"},
      {{"-s", "file"}, "sort=file"},
      {{"-sname"}, "sort=name"},
      {{"-ls", "date"}, "list= sort=date"},
      {{"-d", "-l"}, "directory=-l"},  // a value may begin with '-'
      {{"--directory="}, "directory="},
      {{"--directory", "a", "--directory", "b"}, "directory=a directory=b"},
      {{"--sort"}, "option '--sort' needs a value (ORDER)"},
      {{"-l", "-s"}, "option '-s' needs a value (ORDER)"},
      {{"--sort", "size"}, "invalid value 'size' for '--sort': it must be file, name or date"},
      {{"-ssize"}, "invalid value 'size' for '-s': it must be file, name or date"},
      {{"--list=1"}, "option '--list' takes no value"},
      {{"--directory", "a", "b"}, "unexpected argument 'b'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "festra");
    std::vector<FoundOption> found;
    std::string error;
    std::string text;
    if (FindOptions(static_cast<int>(args.size()), args.data(), options, found, error)) {
      // Joins the options in the order found, repeats included: "-ls date" gives "list=
      // sort=date", and two --directory options give two entries instead of the last one winning.
      for (const FoundOption& f : found)
        text += (text.empty() ? "" : " ") + std::string(f.Option->LongName) + "=" + f.Value;
    } else {
      text = error;
    }
    EXPECT_EQ(text, c.found);
  }
}

// The holiday list's options, in any order, and the mistakes only they make.
TEST(CommandLine, ListingOptions) {
  const Parsed all = Parse({"-s", "date", "--year=1995", "--list", "-d", "/srv/bbs"});
  // Stops here on failure, because the lines below dereference values that a refused line may not
  // have set.
  ASSERT_TRUE(all.ok) << all.error;
  EXPECT_TRUE(all.line.List);
  EXPECT_FALSE(all.line.Csv);
  // The line keeps values as text; YearOption and SortOption turn them into numbers, with file,
  // name and date as 0, 1 and 2.
  EXPECT_EQ(YearOption(*all.line.Year), 1995);
  EXPECT_EQ(SortOption(*all.line.Sort), 2);
  EXPECT_EQ(*all.line.Directory, "/srv/bbs");
  const Parsed csv = Parse({"--csv", "--sort", "name"});
  ASSERT_TRUE(csv.ok) << csv.error;
  EXPECT_TRUE(csv.line.Csv);
  EXPECT_EQ(SortOption(*csv.line.Sort), 1);
  EXPECT_EQ(SortOption("file"), 0);
  // The full-screen program takes a year and a directory too.
  EXPECT_TRUE(Parse({"--year", "1", "--directory", "x"}).ok);
  // 9999 is the last year taken and the 1 above the first; the cases below try 0 and 10000, just
  // outside.
  EXPECT_TRUE(Parse({"-y9999"}).ok);
  // A shortened name works with a separate value and with "=", and the value lands in the same
  // member as under the full name.
  const Parsed prefixes = Parse({"--li", "--dir", "/srv/bbs", "--y=1995", "--so=name"});
  ASSERT_TRUE(prefixes.ok) << prefixes.error;
  EXPECT_TRUE(prefixes.line.List);
  EXPECT_EQ(*prefixes.line.Directory, "/srv/bbs");
  EXPECT_EQ(*prefixes.line.Year, "1995");
  EXPECT_EQ(*prefixes.line.Sort, "name");

  // "-y -5" is reported as a bad year, not as an unknown option, because whatever follows an
  // option that needs a value is taken as that value. An empty directory is refused in all three
  // spellings, unlike in the table of the test above, whose "directory" has no check.
  struct Case {
    std::vector<const char*> args;
    std::string error;
  } cases[] = {
      {{"--list", "--csv"}, "options '--list' and '--csv' cannot be used together"},
      {{"--sort", "name"}, "option '--sort' needs '--list' or '--csv'"},
      {{"--list", "--sort", "size"},
       "invalid value 'size' for '--sort': it must be file, name or date"},
      {{"--year", "0"}, "invalid value '0' for '--year': it must be a year from 1 to 9999"},
      {{"--year", "10000"}, "invalid value '10000' for '--year': it must be a year from 1 to 9999"},
      {{"-y", "-5"}, "invalid value '-5' for '-y': it must be a year from 1 to 9999"},
      {{"--year=19x5"}, "invalid value '19x5' for '--year': it must be a year from 1 to 9999"},
      {{"--year"}, "option '--year' needs a value (YYYY)"},
      {{"--list", "FESTRA.DAT"}, "unexpected argument 'FESTRA.DAT'"},
      {{"--list", "--directory", ""},
       "invalid value '' for '--directory': it must be a directory name"},
      {{"--directory="}, "invalid value '' for '--directory': it must be a directory name"},
      {{"-d", ""}, "invalid value '' for '-d': it must be a directory name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.error);
  }
}

TEST(CommandLine, CheckOptions) {
  // --verbose stands before the --check it depends on, so that need can be judged only once the
  // whole line is read.
  const Parsed check = Parse({"--verbose", "-d", "/srv/bbs", "--check"});
  ASSERT_TRUE(check.ok) << check.error;
  EXPECT_TRUE(check.line.Check);
  EXPECT_TRUE(check.line.Verbose);
  EXPECT_FALSE(Parse({"--check"}).line.Verbose);
  // The message puts --check first whichever of the two options came first on the line.
  const struct {
    std::vector<const char*> args;
    std::string error;
  } cases[] = {
      {{"--check", "--list"}, "option '--check' cannot be used with '--list'"},
      {{"--csv", "--check"}, "option '--check' cannot be used with '--csv'"},
      {{"--verbose"}, "option '--verbose' needs '--check'"},
      {{"--list", "--verbose"}, "option '--verbose' needs '--check'"},
      {{"--check=yes"}, "option '--check' takes no value"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.error;
    EXPECT_EQ(p.error, c.error);
  }
}

TEST(CommandLine, HelpListsEveryOption) {
  const std::string help = OptionsHelp();
  // One line is checked with its layout, short name before long; the loop then looks for names and
  // help texts wherever they stand.
  EXPECT_NE(help.find("  -h, --help "), std::string::npos) << help;
  for (const CommandLineOption& option : CommandLineOptions()) {
    EXPECT_NE(help.find("--" + std::string(option.LongName)), std::string::npos);
    EXPECT_NE(help.find(std::string(option.Help)), std::string::npos);
  }
}

// An option added to the table and not to the manual page fails here.
TEST(CommandLine, ManualPageNamesEveryOption) {
  std::ifstream in(FESTRA_MANUAL_SOURCE);
  ASSERT_TRUE(in) << FESTRA_MANUAL_SOURCE;
  std::stringstream page;
  page << in.rdbuf();
  const std::string text = page.str();
  const std::size_t start = text.find(".SH OPTIONS");
  ASSERT_NE(start, std::string::npos);
  // Cuts out the OPTIONS section, so that an option mentioned elsewhere on the page does not
  // count. The search for the next ".SH" starts one character on, to skip the section's own
  // heading. If OPTIONS is the last section, find returns npos and substr stops at the end of the
  // text.
  const std::string options = text.substr(start, text.find(".SH", start + 1) - start);
  for (const CommandLineOption& option : CommandLineOptions()) {
    // groff writes a minus as "\\-"; a short name stands before its long one.
    const std::string name = "\\-\\-" + std::string(option.LongName);
    EXPECT_NE(options.find(name), std::string::npos) << option.LongName;
    // A NUL short name marks an option that has just the long form.
    if (option.ShortName != '\0') {
      // For --help this looks for \-h ", " \-\-help, the source text as it stands in the page.
      const std::string both = "\\-" + std::string(1, option.ShortName) + " \", \" " + name;
      EXPECT_NE(options.find(both), std::string::npos) << both;
    }
  }
}

}  // namespace
}  // namespace festra
