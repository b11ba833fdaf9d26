// The real festra prints the holiday list through a real CUPS: a private
// cupsd on a loopback port, with its own configuration, spool, cache, log and
// state folders in a scratch directory, and a raw queue whose device copies
// each job into a file. The queue must get exactly the bytes that a plain
// file port gets, and a queue that does not exist must be told. A job reaches
// the queue whole or not at all, whatever ends it: an abort while a command
// that put itself in the background holds it, a signal, a SIGKILL.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/print_job_e2e.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

extern char** environ;

namespace festra::e2e {
namespace {

namespace fs = std::filesystem;
using testing::BackInMenu;
using testing::GroupAlive;
using testing::GroupEnds;
using testing::WriteBigHolidayFile;
using Clock = std::chrono::steady_clock;

constexpr const char* Cupsd = "/usr/sbin/cupsd";
constexpr const char* Lpadmin = "/usr/sbin/lpadmin";
constexpr const char* Cupsdisable = "/usr/sbin/cupsdisable";
constexpr const char* Cupsenable = "/usr/sbin/cupsenable";
constexpr const char* Cupsreject = "/usr/sbin/cupsreject";
constexpr const char* Lpstat = "/usr/bin/lpstat";
constexpr const char* Ppdc = "/usr/bin/ppdc";
constexpr const char* TextOnlyDriver = "/usr/share/cups/drv/cupsfilters.drv";

// A loopback port that nothing listens on now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

void WriteFile(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

// Runs a program with its output added to `log`; its exit code, or -1.
int Run(std::vector<std::string> argv, const fs::path& log, pid_t* background = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  if (background != nullptr) {
    *background = pid;
    return 0;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A cupsd of the test's own, started and stopped by it.
class PrivateCups {
 public:
  explicit PrivateCups(const fs::path& root) : root_(root), port_(FreePort()) {}
  ~PrivateCups() { Stop(); }

  int Port() const { return port_; }
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Log() const {
    return testing::ReadText(root_ / "log" / "cupsd.out") +
           testing::ReadText(root_ / "log" / "error_log");
  }

  // Writes the configuration and starts cupsd; true when it takes connections.
  bool Start() {
    for (const char* dir : {"spool", "spool/tmp", "cache", "log", "state", "bin/backend"})
      fs::create_directories(root_ / dir);
    const std::string listen = "Listen " + Server() + "\n";
    WriteFile(root_ / "cupsd.conf",
              listen +
                  "LogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                  "  </Limit>\n</Policy>\n",
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string r = root_.string();
    // cupsd will not run its jobs as root: as root it needs a user of its own.
    const std::string user = ::getuid() == 0 ? "User lp\nGroup lp\n" : "";
    WriteFile(root_ / "cups-files.conf",
              "ServerRoot " + r + "\nServerBin " + r + "/bin\nRequestRoot " + r +
                  "/spool\nTempDir " + r + "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r +
                  "/state\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                  "/log/access_log\nPageLog " + r + "/log/page_log\nPrintcap " + r + "/printcap\n" +
                  user,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A raw queue with a file: device writes nothing (no filter runs to open
    // the file), so the queue's device is this backend: it appends the job's
    // bytes to the file its URI names. Mode 0700 makes cupsd run it as root.
    WriteFile(root_ / "bin" / "backend" / "capture",
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"File\"'; exit 0; fi\n"
              "out=${DEVICE_URI#capture:}\n"
              "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n",
              fs::perms::owner_all);
    for (const char* dir : {"daemon", "filter", "notifier", "monitor"})
      if (fs::exists(fs::path("/usr/lib/cups") / dir))
        fs::create_directory_symlink(fs::path("/usr/lib/cups") / dir, root_ / "bin" / dir);
    if (port_ == 0) return false;
    if (Run({Cupsd, "-f", "-c", r + "/cupsd.conf", "-s", r + "/cups-files.conf"},
            root_ / "log" / "cupsd.out", &pid_) != 0)
      return false;
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < until) {
      if (Accepts(port_)) return true;
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // A raw queue whose jobs are appended to `out`.
  bool AddRawQueue(const std::string& name, const fs::path& out) {
    return Run({Lpadmin, "-h", Server(), "-p", name, "-E", "-v", "capture:" + out.string(), "-m",
                "raw"},
               root_ / "log" / "lpadmin.out") == 0;
  }

  // A queue of the "Generic Text-Only Printer" of cups-filters (its PPD made
  // from the driver file cups-filters ships), whose jobs are appended to
  // `out`: its text filter lays out UTF-8 in the printer's character set.
  bool AddTextOnlyQueue(const std::string& name, const fs::path& out) {
    const fs::path ppds = root_ / "ppd-made";
    const fs::path log = root_ / "log" / "lpadmin.out";
    if (!fs::exists(ppds / "textonly.ppd") &&
        Run({Ppdc, "-d", ppds.string(), TextOnlyDriver}, log) != 0)
      return false;
    return Run({Lpadmin, "-h", Server(), "-p", name, "-E", "-v", "capture:" + out.string(), "-P",
                (ppds / "textonly.ppd").string()},
               log) == 0;
  }

  // SIGTERM, then SIGKILL if it has not ended after ten seconds.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && ::waitpid(pid_, nullptr, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::kill(pid_, 0) == 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  bool Running() const { return pid_ > 0; }

 private:
  fs::path root_;
  int port_;
  pid_t pid_ = -1;
};

class PrintCupsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::CopySamples(dir_, {"FESTRA.DAT", "Printer.Nme", "Printer.Cde", "fPrint.WIN"});
    fs::create_directory(cupsRoot_);
    ASSERT_TRUE(cups_.Start()) << "cupsd did not start:\n" << cups_.Log();
  }

  // Prints the holiday list once with LPT1 going to `lpt1`; after it, the
  // holiday menu shows again (with `message` first, closed by a key, if given).
  void PrintOnce(const std::string& lpt1, const std::string& message = "") {
    PtyOptions options;
    options.workdir = dir_.string();
    options.env = {{"FESTRA_TODAY", "1995-06-15"}, {"FESTRA_LPT1", lpt1}};
    PtySession s(options);
    ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); },
                          Millis{10000}));
    ASSERT_TRUE(Choose(s, "Holiday Database Options")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("Add New Holiday", Millis{5000})) << s.ScreenText();
    ASSERT_TRUE(Choose(s, "Print Holidays")) << s.ScreenText();
    ASSERT_TRUE(s.WaitForText("Begin Printing", Millis{10000})) << s.ScreenText();
    s.Press("Enter");
    if (!message.empty()) {
      ASSERT_TRUE(s.WaitForText(message, Millis{15000})) << s.ScreenText() << cups_.Log();
      s.Press("Enter");
    }
    ASSERT_TRUE(s.WaitFor(BackInMenu, Millis{15000})) << s.ScreenText() << cups_.Log();
    EXPECT_FALSE(s.ContainsText("Print failed")) << s.ScreenText();
  }

  testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.Path();
  fs::path cupsRoot_ = dir_ / "cups";
  PrivateCups cups_{cupsRoot_};
};

TEST_F(PrintCupsE2e, RawQueueGetsThePortStreamByteForByte) {
  const fs::path queueOut = dir_ / "queue.out";
  ASSERT_TRUE(cups_.AddRawQueue("festra_raw", queueOut)) << cups_.Log();

  const fs::path fileOut = dir_ / "file.out";
  PrintOnce(fileOut.string());
  const std::string stream = testing::ReadText(fileOut);
  ASSERT_GT(stream.size(), 3000u);

  PrintOnce("|lp -h " + cups_.Server() + " -d festra_raw -o raw");
  // The job goes through the spooler after lp has ended.
  const auto until = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < until && testing::ReadText(queueOut).size() < stream.size())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::ReadText(queueOut), stream) << cups_.Log();

  // A queue that does not exist: lp's own words, with its exit status.
  PrintOnce("|lp -h " + cups_.Server() + " -d no_such_queue -o raw",
            "Print failed (exit 1): lp: Error - The printer or class does not exist.");

  cups_.Stop();
  EXPECT_FALSE(cups_.Running());
}

// A disabled (stopped) queue still accepts the job: lp ends well and festra
// has nothing to tell. lpstat -p names the queue disabled, and cupsenable
// lets the job out, whole. A queue that rejects jobs makes lp fail.
TEST_F(PrintCupsE2e, DisabledQueueKeepsTheJobUntilEnabled) {
  const fs::path queueOut = dir_ / "queue.out";
  ASSERT_TRUE(cups_.AddRawQueue("office", queueOut)) << cups_.Log();
  const fs::path fileOut = dir_ / "file.out";
  PrintOnce(fileOut.string());
  const std::string stream = testing::ReadText(fileOut);
  const fs::path log = dir_ / "admin.out";
  ASSERT_EQ(e2e::Run({Cupsdisable, "-h", cups_.Server(), "office"}, log), 0)
      << testing::ReadText(log);

  PrintOnce("|lp -h " + cups_.Server() + " -d office -o raw");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(fs::exists(queueOut)) << "a disabled queue printed";
  const fs::path status = dir_ / "lpstat.out";
  ASSERT_EQ(e2e::Run({Lpstat, "-h", cups_.Server(), "-p", "office"}, status), 0);
  EXPECT_NE(testing::ReadText(status).find("printer office disabled"), std::string::npos)
      << testing::ReadText(status);

  ASSERT_EQ(e2e::Run({Cupsenable, "-h", cups_.Server(), "office"}, log), 0)
      << testing::ReadText(log);
  const auto until = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < until && testing::ReadText(queueOut).size() < stream.size())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::ReadText(queueOut), stream) << cups_.Log();

  // A queue that rejects jobs is another matter: lp fails, and says why.
  ASSERT_EQ(e2e::Run({Cupsreject, "-h", cups_.Server(), "office"}, log), 0)
      << testing::ReadText(log);
  PrintOnce("|lp -h " + cups_.Server() + " -d office -o raw",
            "Print failed (exit 1): lp: Destination \"office\" is not accepting jobs.");
}

// What reaches `out` once nothing more comes for a while.
std::string SettledText(const fs::path& out) {
  std::string got;
  const auto until = Clock::now() + std::chrono::seconds(20);
  for (int same = 0; Clock::now() < until && same < 20;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string now = testing::ReadText(out);
    same = !now.empty() && now == got ? same + 1 : 0;
    got = now;
  }
  return got;
}

// The shipped print-to-cups example: a text-only queue's filter drops the
// whole job at a letter its printer's character set lacks, so every letter
// reaches it as one the set has: its nearest in ASCII, or itself where the
// queue is set to code page 437. A raw queue gets the bytes as they are.
TEST_F(PrintCupsE2e, CupsExamplePrintsEveryLetterOnTextAndRawQueues) {
  // The queues' filters run as another user (lp under root): they must reach
  // the private cupsd's folders.
  for (const fs::path& d : {dir_, cupsRoot_})
    fs::permissions(d, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
  ASSERT_TRUE(cups_.AddTextOnlyQueue("office", dir_ / "office.out")) << cups_.Log();
  ASSERT_TRUE(cups_.AddTextOnlyQueue("dos", dir_ / "dos.out")) << cups_.Log();
  ASSERT_TRUE(cups_.AddRawQueue("epson", dir_ / "epson.out")) << cups_.Log();
  const fs::path log = dir_ / "admin.out";
  ASSERT_EQ(
      e2e::Run({Lpadmin, "-h", cups_.Server(), "-p", "dos", "-o", "PrinterEncoding=CP437"}, log), 0)
      << testing::ReadText(log);
  ::setenv("CUPS_SERVER", cups_.Server().c_str(), 1);
  // "Fête de l'Été" and "Straße" in code page 437, as festra sends them.
  const std::string job = "F\\210te de l\\047\\220t\\202\\r\\nStra\\341e\\r\\n\\f";
  for (const char* queue : {"office", "dos", "epson"}) {
    SCOPED_TRACE(queue);
    const fs::path out = dir_ / "job.out";
    EXPECT_EQ(e2e::Run({"/bin/sh", "-c",
                        "printf '" + job + "' | sh " FESTRA_EXAMPLES "/print-to-cups " + queue},
                       out),
              0)
        << testing::ReadText(out);
  }
  const std::string office = SettledText(dir_ / "office.out");
  EXPECT_NE(office.find("Fete de l'Ete"), std::string::npos) << office << cups_.Log();
  EXPECT_NE(office.find("Strasse"), std::string::npos) << office;
  const std::string dos = SettledText(dir_ / "dos.out");
  EXPECT_NE(dos.find("F\x88te de l'\x90t\x82"), std::string::npos) << dos << cups_.Log();
  EXPECT_NE(dos.find("Stra\xE1"
                     "e"),
            std::string::npos)
      << dos;
  EXPECT_EQ(SettledText(dir_ / "epson.out"),
            "F\x88te de l'\x90t\x82\r\nStra\xE1"
            "e\r\n\f")
      << cups_.Log();
}

// The pid a print command wrote, once it has.
pid_t CommandPid(const fs::path& file) {
  pid_t pid = 0;
  for (int i = 0; i < 500 && pid <= 0; ++i) {
    std::ifstream(file) >> pid;
    if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pid;
}

class PrintCupsWholeJobE2e : public PrintCupsE2e {
 protected:
  void SetUp() override {
    PrintCupsE2e::SetUp();
    WriteBigHolidayFile(dir_);
    ASSERT_TRUE(cups_.AddRawQueue("festra_raw", queueOut_)) << cups_.Log();
  }

  // festra printing the holiday list with LPT1 going to `lpt1`, the job
  // under way.
  std::unique_ptr<PtySession> StartPrinting(const std::string& lpt1) {
    PtyOptions options;
    options.workdir = dir_.string();
    options.env = {{"FESTRA_TODAY", "1995-06-15"}, {"FESTRA_LPT1", lpt1}};
    auto s = std::make_unique<PtySession>(options);
    EXPECT_TRUE(s->WaitFor([](const PtySession& x) { return x.AltScreen() || !x.Running(); },
                           Millis{10000}));
    EXPECT_TRUE(Choose(*s, "Holiday Database Options")) << s->ScreenText();
    EXPECT_TRUE(s->WaitForText("Add New Holiday", Millis{5000})) << s->ScreenText();
    EXPECT_TRUE(Choose(*s, "Print Holidays")) << s->ScreenText();
    EXPECT_TRUE(s->WaitForText("Begin Printing", Millis{10000})) << s->ScreenText();
    s->Press("Enter");
    return s;
  }

  // The lp command of the raw queue.
  std::string Lp() const { return "lp -h " + cups_.Server() + " -d festra_raw -o raw"; }

  // What reaches the queue once nothing more is on its way.
  std::string QueueAfterAWhile() {
    std::string got;
    for (int i = 0; i < 60; ++i) {  // the spooler's own work
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::string now = testing::ReadText(queueOut_);
      if (now == got && i >= 20) break;
      got = now;
    }
    return got;
  }

  fs::path queueOut_ = dir_ / "queue.out";
};

// The command's shell puts the command in the background and ends at once;
// the command waits a moment before it reads the job. "Abort Print Job?"
// answered Yes then ends the command and all it started: nothing reaches
// the queue, and nothing is left running.
TEST_F(PrintCupsWholeJobE2e, AbortWithABackgroundedChildPrintsNothing) {
  const fs::path pidFile = dir_ / "pid";
  auto s = StartPrinting("|echo $$ > '" + pidFile.string() + "'; exec 3<&0; { trap '' TERM; " +
                         "sleep 10; " + Lp() + "; } <&3 &");
  const pid_t group = CommandPid(pidFile);
  ASSERT_GT(group, 0);
  ASSERT_TRUE(s->WaitForText("<ANY KEY> Abort Print Job", Millis{5000})) << s->ScreenText();
  s->WaitQuiet(Millis{300});
  ASSERT_TRUE(GroupAlive(group));
  s->Send("x");
  ASSERT_TRUE(s->WaitForText("Abort Print Job?", Millis{2000})) << s->ScreenText();
  s->Press("Up").Press("Enter");  // Yes
  EXPECT_TRUE(s->WaitFor(BackInMenu, Millis{5000})) << s->ScreenText();
  // Gone before its pause was over: nothing can reach the queue any more.
  EXPECT_TRUE(GroupEnds(group, 3000)) << "the command outlived its job";
  EXPECT_EQ(QueueAfterAWhile(), "") << cups_.Log();
  if (GroupAlive(group)) ::kill(-group, SIGKILL);
}

// festra ended mid-job, the command ignoring SIGTERM and, for a while, not
// reading its job:
// SIGTERM and SIGHUP end the command with festra (SIGKILL after a moment),
// and nothing is printed; after a SIGKILL of festra the command has the
// whole job and prints it all. Never a part of it.
TEST_F(PrintCupsWholeJobE2e, FestraEndedMidJobLeavesTheJobWholeOrNothing) {
  const fs::path reference = dir_ / "reference.out";
  PrintOnce(reference.string());
  const std::string whole = testing::ReadText(reference);
  ASSERT_GT(whole.size(), 70000u);
  const fs::path catOut = dir_ / "cat.out";
  const struct {
    int sig;
    bool lp;  // else cat into a file
  } cases[] = {{SIGTERM, true}, {SIGTERM, false}, {SIGHUP, true},
               {SIGHUP, false}, {SIGKILL, true},  {SIGKILL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.sig) + (c.lp ? " lp" : " cat"));
    fs::remove(queueOut_);
    fs::remove(catOut);
    const fs::path pidFile = dir_ / ("pid" + std::to_string(c.sig) + (c.lp ? "lp" : "cat"));
    const std::string tool = c.lp ? Lp() : "cat > '" + catOut.string() + "'";
    auto s = StartPrinting("|echo $$ > '" + pidFile.string() + "'; trap '' TERM; sleep 5; " + tool);
    const pid_t group = CommandPid(pidFile);
    ASSERT_GT(group, 0);
    ASSERT_TRUE(s->WaitForText("<ANY KEY> Abort Print Job", Millis{5000})) << s->ScreenText();
    ASSERT_EQ(::kill(s->Pid(), c.sig), 0);
    const ExitStatus end = s->WaitExit(Millis{5000});
    if (c.sig == SIGKILL) {
      EXPECT_EQ(end.signal, SIGKILL) << end.code;
    } else {
      EXPECT_TRUE(end.exited && end.code == 128 + c.sig)
          << end.code << " " << end.signal << (end.timedOut ? " timed out" : "");
    }
    EXPECT_TRUE(GroupEnds(group, 10000)) << "the command never ended";
    const std::string printed = c.lp ? QueueAfterAWhile() : testing::ReadText(catOut);
    EXPECT_EQ(printed.size(), c.sig == SIGKILL ? whole.size() : 0u) << cups_.Log();
    if (c.sig == SIGKILL) {
      EXPECT_TRUE(printed == whole) << "not the job's bytes";
    }
    if (GroupAlive(group)) ::kill(-group, SIGKILL);
  }
}

}  // namespace
}  // namespace festra::e2e
