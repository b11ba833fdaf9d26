// festra --list and --csv as a script runs them: no terminal, standard output
// and standard error apart, and no file written; --check the same way. Then
// --directory and --year for the full-screen program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config_record.h"
#include "holidays/holiday_record.h"
#include "platform/files/save_journal.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

extern char** environ;

namespace festra::e2e {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::optional<std::string>>;

struct Finished {
  int code = -1;
  std::string out;
  std::string err;
};

// Where standard output goes: a file, a full disk, nowhere (closed).
enum class Output { File, Full, Closed };

// The festra binary with `args` in `dir`, standard input /dev/null and no
// controlling terminal to fall back on; stdout and stderr go to files outside
// `dir`. Killed (and the test failed) when it takes longer than ten seconds.
Finished RunFestra(const fs::path& dir, const std::vector<std::string>& args, const Env& env = {},
                   Output output = Output::File) {
  const char* binary = std::getenv("FESTRA_BINARY");
  EXPECT_NE(binary, nullptr);
  testing::ScratchDir outputs;
  const fs::path out = outputs.Path() / "out";
  const fs::path err = outputs.Path() / "err";
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    vars[var.substr(0, var.find('='))] = var.substr(var.find('=') + 1);
  }
  vars.erase("FESTRA_TODAY");
  vars.erase("FESTRA_FEASTS");
  vars["LC_ALL"] = "C.UTF-8";
  for (const auto& [name, value] : env) {
    if (value)
      vars[name] = *value;
    else
      vars.erase(name);
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText = {binary != nullptr ? binary : "festra"};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    const int in = open("/dev/null", O_RDONLY);
    const int o = output == Output::Full ? open("/dev/full", O_WRONLY)
                                         : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (output == Output::Closed) close(1);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Finished run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "festra did not end within ten seconds";
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = testing::ReadText(out);
  run.err = testing::ReadText(err);
  return run;
}

std::vector<std::string> Lines(const std::string& text, char end = '\n') {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, end);) lines.push_back(line);
  return lines;
}

class HolidayListingE2e : public ::testing::Test {
 protected:
  void SetUp() override { testing::CopySamples(dir_, {"FESTRA.DAT"}); }

  // A save in place of FESTRA.DAT without its first holiday, stopped once its
  // journal is made and `written` bytes of the new content are in the file.
  // The content that save was to leave.
  std::vector<std::uint8_t> StopSaveOfAllButTheFirstHoliday(std::size_t written) {
    const fs::path file = dir_ / "FESTRA.DAT";
    const std::vector<std::uint8_t> old = testing::ReadBytes(file);
    const std::vector<std::uint8_t> saved(old.begin() + HolidayRecordSize, old.end());
    const int fd = ::open(file.c_str(), O_RDWR);
    EXPECT_GE(fd, 0);
    SaveJournal journal;
    EXPECT_EQ(journal.Begin(file, fd, saved, saved.size()), 0);
    if (written > 0) {
      EXPECT_EQ(::pwrite(fd, saved.data(), written, 0), static_cast<ssize_t>(written));
    }
    ::close(fd);
    return saved;
  }

  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
};

TEST_F(HolidayListingE2e, ListIsThePickListOnStandardOutput) {
  const Finished run = RunFestra(dir_, {"--list"}, {{"FESTRA_TODAY", "2026-12-22"}});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  const auto lines = Lines(run.out);
  // 37 records, two more lines for the three Friday the 13ths of 2026.
  ASSERT_EQ(lines.size(), 39u) << run.out;
  EXPECT_EQ(lines[0], "01/01 New Year's Day                 On");
  EXPECT_EQ(lines[14], "11/03 Election Day                   Off");
  EXPECT_EQ(lines[21], "03/13 Friday the 13th                On");
  EXPECT_EQ(lines[31], "04/05 Easter                         On");
  EXPECT_EQ(lines[38], "12/05 Hanukkah                       On");
  for (const auto& line : lines) EXPECT_EQ(line.size(), line.back() == 'n' ? 39u : 40u) << line;
  // No terminal was touched and no file written: FESTRA.INI is not made.
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(testing::EntryNames(dir_), std::vector<std::string>{"FESTRA.DAT"});
}

TEST_F(HolidayListingE2e, OptionsInAnyOrder) {
  testing::ScratchDir elsewhere;
  // --year over FESTRA_TODAY; --directory names where the files are.
  const Finished csv = RunFestra(
      elsewhere.Path(), {"--sort", "name", "--year", "1997", "--csv", "--directory", dir_.string()},
      {{"FESTRA_TODAY", "2026-12-22"}});
  EXPECT_EQ(csv.code, 0) << csv.err;
  const auto rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 1u + 37u) << csv.out;  // 1997 has one Friday the 13th
  EXPECT_EQ(rows[0], "date,name,screen_file,type,switch,lock,record\r");
  EXPECT_EQ(rows[1].substr(0, 27), "1997-04-01,April Fools' Day") << rows[1];
  std::string passover;
  for (const auto& row : rows)
    if (row.find(",Passover,") != std::string::npos) passover = row;
  EXPECT_EQ(passover.substr(0, 10), ",Passover,") << "the table's 00/00 is no date";
  for (std::size_t i = 2; i < rows.size(); ++i) {
    // The name as the list pads it: the sort's key.
    const auto name = [](const std::string& row) {
      const std::size_t from = row.find(',') + 1;
      std::string text = row.substr(from, row.find(',', from) - from);
      text.resize(31, ' ');
      return text;
    };
    EXPECT_LE(name(rows[i - 1]), name(rows[i]));
  }
  EXPECT_EQ(testing::EntryNames(elsewhere.Path()), std::vector<std::string>{});
  EXPECT_EQ(testing::EntryNames(dir_), std::vector<std::string>{"FESTRA.DAT"});

  // By date; FESTRA_FEASTS=table leaves the feasts of 2026 without a date,
  // which sorts them first, by name.
  const Finished table =
      RunFestra(dir_, {"-y", "2026", "-s", "date", "-l"}, {{"FESTRA_FEASTS", "table"}});
  EXPECT_EQ(table.code, 0) << table.err;
  const auto lines = Lines(table.out);
  ASSERT_EQ(lines.size(), 39u);
  EXPECT_EQ(lines[0].substr(0, 19), "      Ascension Day");
  EXPECT_EQ(lines[13].substr(0, 16), "      Yom Kippur");
  EXPECT_EQ(lines[14].substr(0, 20), "01/01 New Year's Day");

  const Finished bad = RunFestra(dir_, {"--list"}, {{"FESTRA_FEASTS", "tables"}});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("FESTRA_FEASTS"), std::string::npos) << bad.err;
}

// Names in code page 437 come out in the locale's character set.
TEST_F(HolidayListingE2e, OutputInTheLocalesCharacterSet) {
  HolidayRecord cafe;
  cafe.Name = "Caf\x82 \xC4 \x01 \xDB";  // é, a line, a smiling face, a block
  cafe.ScreenFileName = "CAFE.BBS";
  cafe.Type = HolidayConstant;
  cafe.Month = 3;
  cafe.Day = 1;
  cafe.OnOffSwitch = 1;
  const auto bytes = EncodeHoliday(cafe);
  testing::WriteBytes(dir_ / "FESTRA.DAT", {bytes.begin(), bytes.end()});
  // What a set lacks has an ASCII stand-in, as on the screen; a line is a
  // plain '-' where the screen would draw it with the DEC graphics set.
  struct Case {
    const char* locale;
    std::string name;
  } cases[] = {
      {"C.UTF-8", "Caf\xC3\xA9 \xE2\x94\x80 \xE2\x98\xBA \xE2\x96\x88"},
      {"C", "Cafe - @ #"},
      {"fr_FR.ISO-8859-1", "Caf\xE9 - @ #"},  // named, whether installed or not
      {"en_US.CP437", "Caf\x82 \xC4 @ \xDB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const Finished run = RunFestra(dir_, {"--csv"}, {{"LC_ALL", c.locale}});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto rows = Lines(run.out);
    ASSERT_EQ(rows.size(), 2u) << run.out;
    EXPECT_EQ(rows[1].substr(4), "-03-01," + c.name + ",CAFE.BBS,Constant,On,No,1\r")
        << "(the year is the system date's)";
  }
}

// Output that could not be written is an error, whichever option wrote it.
TEST_F(HolidayListingE2e, LostOutputIsAWriteError) {
  const std::string lost = "festra: standard output: Disk Write Error! (DOS error 101)\n";
  for (const char* option : {"--help", "--version", "--list", "--csv"}) {
    for (const Output output : {Output::Full, Output::Closed}) {
      SCOPED_TRACE(std::string(option) + (output == Output::Full ? " > /dev/full" : " >&-"));
      const Finished run = RunFestra(dir_, {option}, {}, output);
      EXPECT_EQ(run.code, 101);
      EXPECT_EQ(run.err, lost);
    }
  }
}

// --year gives the year whatever FESTRA_TODAY holds; without it a malformed
// setting is refused.
TEST_F(HolidayListingE2e, YearOptionOverAMalformedToday) {
  const Finished year = RunFestra(dir_, {"--list", "--year", "2027"}, {{"FESTRA_TODAY", "2027"}});
  EXPECT_EQ(year.code, 0) << year.err;
  EXPECT_EQ(year.err, "");
  EXPECT_NE(year.out.find("03/28 Easter "), std::string::npos) << year.out;
  const Finished today = RunFestra(dir_, {"--list"}, {{"FESTRA_TODAY", "2027"}});
  EXPECT_EQ(today.code, 2);
  EXPECT_EQ(today.out, "");
  EXPECT_EQ(today.err, "festra: FESTRA_TODAY must be a date written YYYY-MM-DD, not '2027'\n");
}

// Unusable files and directories: one line on standard error that names the
// file, nothing on standard output, the DOS error number as exit status.
TEST_F(HolidayListingE2e, ErrorsNameTheFile) {
  testing::ScratchDir empty;
  testing::WriteBytes(empty.Path() / "FESTRA.DAT", std::vector<std::uint8_t>(63, 0));
  testing::ScratchDir none;
  testing::ScratchDir folder;
  fs::create_directory(folder.Path() / "FESTRA.DAT");
  testing::ScratchDir huge;
  testing::WriteBytes(huge.Path() / "FESTRA.DAT", std::vector<std::uint8_t>(1024 * 64, 0));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"--list", "-d", none.Path().string()},
       2,
       "festra: " + none.Path().string() + "/FESTRA.DAT: File Not Found! (DOS error 2)\n"},
      {{"--csv", "-d", empty.Path().string() + "/"},
       100,
       "festra: " + empty.Path().string() +
           "/FESTRA.DAT: Unable to find any holidays! (DOS error 100)\n"},
      {{"--list", "-d", huge.Path().string()},
       8,
       "festra: " + huge.Path().string() +
           "/FESTRA.DAT: Unable to use FESTRA.DAT. More than 1023 holidays! (DOS error 8)\n"},
      {{"--list", "-d", (none.Path() / "gone").string()},
       3,
       "festra: " + (none.Path() / "gone").string() + ": Path Not Found! (DOS error 3)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Finished run = RunFestra(dir_, c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  // A directory in the file's place fails as a read does, naming the file.
  const Finished run = RunFestra(folder.Path(), {"--list"});
  EXPECT_NE(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("festra: FESTRA.DAT: ", 0), 0u) << run.err;
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
}

// A FIFO by the name of FESTRA.DAT (anyone in a group-writable directory can
// make one) does not hold the listing, nor a cron job that runs it: it ends
// at once, as for any file it cannot use.
TEST_F(HolidayListingE2e, AFifoInPlaceOfTheFileIsRefusedAtOnce) {
  fs::remove(dir_ / "FESTRA.DAT");
  ASSERT_EQ(::mkfifo((dir_ / "FESTRA.DAT").c_str(), 0644), 0);
  const Finished run = RunFestra(dir_, {"--list"});
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "festra: FESTRA.DAT: File Access Denied! (DOS error 5)\n");
}

// A save in place that was stopped part way (its journal made, a part of the
// new content written) is completed by the listing, which says so on standard
// error and lists the saved holidays; the next listing has nothing to tell.
TEST_F(HolidayListingE2e, AnInterruptedSaveIsCompletedAndTold) {
  const fs::path file = dir_ / "FESTRA.DAT";
  const std::vector<std::uint8_t> saved = StopSaveOfAllButTheFirstHoliday(640);
  ASSERT_FALSE(HasFailure());
  const Finished first = RunFestra(dir_, {"--list"});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.err, "festra: An interrupted save of FESTRA.DAT was finished.\n");
  EXPECT_EQ(testing::ReadBytes(file), saved);
  const Finished again = RunFestra(dir_, {"--list"});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(testing::EntryNames(dir_), std::vector<std::string>{"FESTRA.DAT"});
}

// Another program's save that lands after the stopped one (here one more
// holiday removed) is kept: the listing lists it, drops the journal and says
// that the stopped save was not finished.
TEST_F(HolidayListingE2e, AnInterruptedSaveDoesNotWriteOverALaterChange) {
  const fs::path file = dir_ / "FESTRA.DAT";
  const std::vector<std::uint8_t> saved = StopSaveOfAllButTheFirstHoliday(0);
  ASSERT_FALSE(HasFailure());
  const std::vector<std::uint8_t> later(saved.begin(), saved.end() - HolidayRecordSize);
  testing::WriteBytes(file, later);
  const Finished first = RunFestra(dir_, {"--list"});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.err,
            "festra: An interrupted save of FESTRA.DAT was not finished: changed elsewhere "
            "since.\n");
  EXPECT_EQ(testing::ReadBytes(file), later);
  EXPECT_EQ(testing::EntryNames(dir_), std::vector<std::string>{"FESTRA.DAT"});
  const Finished again = RunFestra(dir_, {"--list"});
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, first.out);
}

// --check opens FESTRA.DAT as the listing does: it completes such a save and
// tells it too, before its own error (no drive is mapped here).
TEST_F(HolidayListingE2e, TheCheckCompletesAndTellsAnInterruptedSave) {
  ConfigRecord config;
  config.SourcePath = "C:\\SCREENS\\";
  const ConfigBytes ini = EncodeConfigRecord(config);
  testing::WriteBytes(dir_ / "FESTRA.INI", {ini.begin(), ini.end()});
  const fs::path file = dir_ / "FESTRA.DAT";
  const std::vector<std::uint8_t> saved = StopSaveOfAllButTheFirstHoliday(0);
  ASSERT_FALSE(HasFailure());
  const Finished run = RunFestra(dir_, {"--check"});
  EXPECT_EQ(run.code, 3);
  EXPECT_EQ(run.err.rfind("festra: An interrupted save of FESTRA.DAT was finished.\n", 0), 0u)
      << run.err;
  EXPECT_EQ(Lines(run.err).size(), 2u) << run.err;
  EXPECT_EQ(testing::ReadBytes(file), saved);
  EXPECT_EQ(testing::EntryNames(dir_), (std::vector<std::string>{"FESTRA.DAT", "FESTRA.INI"}));
}

// The full-screen program takes --directory and --year too: the files of the
// directory, the dates of the year, FESTRA.INI made there and nowhere else.
TEST_F(HolidayListingE2e, FullScreenProgramTakesDirectoryAndYear) {
  testing::ScratchDir elsewhere;
  const char* binary = std::getenv("FESTRA_BINARY");
  ASSERT_NE(binary, nullptr);
  PtyOptions options;
  options.workdir = elsewhere.Path().string();
  options.argv = {binary, "--year", "1995", "--directory", dir_.string()};
  options.env = {{"FESTRA_TODAY", "2026-12-22"}};
  PtySession s(options);
  ASSERT_TRUE(s.WaitForText("Holiday Database Options")) << s.ScreenText();
  s.Press("Down").Press("Down").Press("Enter");
  ASSERT_TRUE(s.WaitForText("Global Extension Change")) << s.ScreenText();
  for (int i = 0; i < 4; ++i) s.Press("Down");
  s.Press("Enter");
  ASSERT_TRUE(s.WaitForText("Holiday List")) << s.ScreenText();
  s.Press("End");
  ASSERT_TRUE(s.WaitForText("10/18 Hanukkah")) << s.ScreenText();  // 1995's table date
  s.Press("Esc").Press("Esc");
  ASSERT_TRUE(s.WaitForText("Festra! Database Management")) << s.ScreenText();
  s.Press("Esc");
  const ExitStatus status = s.WaitExit(Millis{10000});
  ASSERT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(fs::exists(dir_ / "FESTRA.INI"));
  EXPECT_EQ(testing::EntryNames(elsewhere.Path()), std::vector<std::string>{});
}

// --check on the sample FESTRA.DAT: the screens in a drive tree made here,
// from another directory, with no terminal and no file written.
TEST_F(HolidayListingE2e, CheckFindsTheScreensWithoutATerminal) {
  ConfigRecord config;
  config.SourcePath = "C:\\WC30\\EVENT1\\SCREENS\\";
  config.AnsiFileType = "SCR";
  config.AsciiFileType = "BBS";
  const ConfigBytes ini = EncodeConfigRecord(config);
  testing::WriteBytes(dir_ / "FESTRA.INI", {ini.begin(), ini.end()});
  testing::ScratchDir drive;
  const fs::path screens = drive.Path() / "wc30" / "Event1" / "screens";
  fs::create_directories(screens);
  const Env env = {{"FESTRA_DRIVE_C", drive.Path().string()}};

  // Every screen file of the sample, as --csv names them, but the first.
  const auto rows = Lines(RunFestra(dir_, {"--csv"}).out);
  ASSERT_GT(rows.size(), 2u);
  std::string first;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::size_t from = rows[i].find(',', rows[i].find(',') + 1) + 1;
    const std::string file = rows[i].substr(from, rows[i].find(',', from) - from);
    if (i == 1) {
      first = file;
    } else {
      testing::WriteBytes(screens / file, {'x'});
    }
  }
  testing::ScratchDir elsewhere;
  const Finished missing = RunFestra(elsewhere.Path(), {"--check", "-d", dir_.string()}, env);
  EXPECT_EQ(missing.code, 1) << missing.err;
  EXPECT_EQ(missing.err, "");
  EXPECT_EQ(missing.out,
            "missing   " + first + std::string(14 - first.size(), ' ') + "New Year's Day\n");

  testing::WriteBytes(screens / first, {'x'});
  const Finished found = RunFestra(dir_, {"--check"}, env);
  EXPECT_EQ(found.code, 0) << found.out << found.err;
  EXPECT_EQ(found.out, "");
  const Finished verbose = RunFestra(dir_, {"--verbose", "--check"}, env);
  EXPECT_EQ(verbose.code, 0);
  EXPECT_EQ(verbose.out.rfind("extracted " + first, 0), 0u) << verbose.out;

  const Finished unmapped = RunFestra(dir_, {"--check"});
  EXPECT_EQ(unmapped.code, 3);
  EXPECT_EQ(unmapped.out, "");
  EXPECT_EQ(unmapped.err,
            "festra: C:\\WC30\\EVENT1\\SCREENS\\: drive C: is not mapped: set FESTRA_DRIVE_C "
            "(DOS error 3)\n");
  EXPECT_EQ(testing::EntryNames(dir_), (std::vector<std::string>{"FESTRA.DAT", "FESTRA.INI"}));
  EXPECT_EQ(testing::EntryNames(elsewhere.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace festra::e2e
