// SIGKILL at random moments while the real save functions rewrite a data
// file: afterwards the file is always exactly the old or the new content, and
// a temporary file that a kill left is gone after the next save. In place (a
// second hard link keeps the file from being replaced) the file is judged as
// the next festra opens it, which completes a save that a kill stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "config/config_record.h"
#include "holidays/holiday_record.h"
#include "platform/files/dos_file.h"
#include "print/printer_files.h"
#include "tests/fault/fault_support.h"

namespace festra::fault {
namespace {

namespace fs = std::filesystem;

struct KillRun {
  int kills = 0;
  int saves = 0;      // saves completed before the kills, all runs together
  int torn = 0;       // files neither old nor new
  int leftovers = 0;  // temporary files that a kill left
  int kept = 0;       // of those, still there after the next save
  int completed = 0;  // in place: saves that the next open completed
};

// Starts the driver, lets it save for a random while and kills it; gives the
// number of saves it completed.
int SaveAndKill(const std::string& kind, const std::string& dir, const std::string& first,
                const std::string& second, std::mt19937& random) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::execl(FESTRA_SAVE_DRIVER, FESTRA_SAVE_DRIVER, kind.c_str(), dir.c_str(), first.c_str(),
            second.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // Wait for the start of the saves, then kill within the next few saves.
  char c = 0;
  pollfd fd{out[0], POLLIN, 0};
  if (::poll(&fd, 1, 10000) == 1) (void)!::read(out[0], &c, 1);
  std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  int saves = 0;
  char buf[256];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0)
    for (ssize_t i = 0; i < n; ++i) saves += buf[i] == '.';
  ::close(out[0]);
  return saves;
}

// One whole save by the driver, not killed.
void SaveOnce(const std::string& kind, const std::string& dir, const std::string& first,
              const std::string& second) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execl(FESTRA_SAVE_DRIVER, FESTRA_SAVE_DRIVER, kind.c_str(), dir.c_str(), first.c_str(),
            second.c_str(), "once", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

Bytes Changed(Bytes bytes, std::size_t stride) {
  for (std::size_t i = 1; i < bytes.size(); i += stride) bytes[i] ^= 0x5A;
  return bytes;
}

// Runs `runs` kills of the driver saving `kind` over `fileName` between
// `oldContent` and `newContent`; `good` tells whether what is on disk is whole.
template <class Good>
KillRun KillMany(const std::string& kind, const std::string& fileName, const Bytes& oldContent,
                 const Bytes& newContent, int runs, Good good, bool inPlace = false) {
  ScratchDir scratch;
  const std::string dir = scratch.Path() / "data";
  fs::create_directory(dir);
  WriteBytes(scratch.Path() / "first", oldContent);
  WriteBytes(scratch.Path() / "second", newContent);
  std::random_device seed;
  std::mt19937 random(seed());
  KillRun run;
  for (int i = 0; i < runs; ++i) {
    for (const auto& name : TemporaryFiles(dir)) fs::remove(fs::path(dir) / name);
    fs::remove(dir + "/" + fileName);
    fs::remove(dir + "/LINK");
    WriteBytes(dir + "/" + fileName, oldContent);
    if (inPlace) fs::create_hard_link(dir + "/" + fileName, dir + "/LINK");
    run.saves +=
        SaveAndKill(kind, dir, scratch.Path() / "first", scratch.Path() / "second", random);
    ++run.kills;
    Bytes now = ReadBytes(dir + "/" + fileName);
    if (inPlace) {
      // The next festra opens it.
      Bytes opened;
      EXPECT_EQ(ReadFileBytes(dir + "/" + fileName, opened), DosOk);
      if (opened != now) ++run.completed;
      now = opened;
    }
    if (!good(now)) {
      ++run.torn;
      ADD_FAILURE() << fileName << " torn after kill " << i << ": " << now.size() << " bytes";
    }
    const auto left = TemporaryFiles(dir);
    run.leftovers += static_cast<int>(left.size());
    if (inPlace) {
      EXPECT_EQ(left, std::vector<std::string>{}) << "after kill " << i;
    } else if (!left.empty()) {
      // The next save of the file clears up after the killed one. It takes
      // the atomic path, as every save here does: the name gets a new file.
      struct stat was;
      ::stat((dir + "/" + fileName).c_str(), &was);
      SaveOnce(kind, dir, scratch.Path() / "first", scratch.Path() / "second");
      struct stat now;
      ::stat((dir + "/" + fileName).c_str(), &now);
      EXPECT_NE(was.st_ino, now.st_ino) << "the save did not replace the file";
      const auto still = TemporaryFiles(dir);
      run.kept += static_cast<int>(still.size());
      EXPECT_EQ(still, std::vector<std::string>{}) << "after kill " << i;
      EXPECT_TRUE(good(ReadBytes(dir + "/" + fileName))) << fileName << " after the next save";
    }
  }
  std::cout << "[ FIGURES  ] " << kind << (inPlace ? " in place" : "") << ": " << run.kills
            << " kills, " << run.saves << " saves completed, " << run.torn << " files torn, "
            << run.leftovers << " files left by the kills, " << run.kept
            << " of them still there after the next save, " << run.completed
            << " saves completed by the next open\n";
  return run;
}

int Runs() {
  const char* setting = std::getenv("FESTRA_KILL_RUNS");
  return setting != nullptr ? std::max(1, std::atoi(setting)) : 100;
}

Bytes SampleHolidays() {
  return ReadBytes(std::string(std::getenv("FESTRA_SAMPLES")) + "/FESTRA.DAT");
}

TEST(KillDuringSave, HolidayFileIsOldOrNew) {
  const Bytes oldContent = SampleHolidays();
  const Bytes newContent = Changed(oldContent, 7);
  const KillRun run = KillMany("holidays", "FESTRA.DAT", oldContent, newContent, Runs(),
                               [&](const Bytes& b) { return b == oldContent || b == newContent; });
  EXPECT_GT(run.saves, 0);
}

TEST(KillDuringSave, HolidayFileWrittenInPlaceOpensOldOrNew) {
  const Bytes oldContent = SampleHolidays();
  const Bytes newContent = Changed(oldContent, 7);
  const KillRun run = KillMany(
      "holidays", "FESTRA.DAT", oldContent, newContent, Runs(),
      [&](const Bytes& b) { return b == oldContent || b == newContent; }, true);
  EXPECT_GT(run.saves, 0);
}

// Deleting the first holiday shortens the file: the kill that once tore it
// most often lands at the truncate.
TEST(KillDuringSave, HolidayDeleteInPlaceOpensOldOrNew) {
  const Bytes oldContent = Changed(SampleHolidays(), 7);
  const Bytes newContent(oldContent.begin() + HolidayRecordSize, oldContent.end());
  const KillRun run = KillMany(
      "holiday-delete", "FESTRA.DAT", oldContent, oldContent, Runs(),
      [&](const Bytes& b) { return b == oldContent || b == newContent; }, true);
  EXPECT_GT(run.saves, 0);
}

TEST(KillDuringSave, AppendedHolidayIsWholeOrAbsent) {
  const Bytes oldContent = SampleHolidays();
  const Bytes record(oldContent.end() - HolidayRecordSize, oldContent.end());
  const Bytes second = Changed(record, 5);
  // What the append writes: the record as the program encodes it.
  const HolidayRecordBytes encoded = EncodeHoliday(DecodeHoliday(
      std::span<const std::uint8_t, HolidayRecordSize>(second.data(), HolidayRecordSize)));
  // The old file followed by whole appended records, none cut.
  const KillRun run =
      KillMany("holiday-append", "FESTRA.DAT", oldContent, second, Runs(), [&](const Bytes& b) {
        if (b.size() < oldContent.size() || b.size() % HolidayRecordSize) return false;
        if (!std::equal(oldContent.begin(), oldContent.end(), b.begin())) return false;
        for (std::size_t at = oldContent.size(); at < b.size(); at += HolidayRecordSize)
          if (!std::equal(encoded.begin(), encoded.end(), b.begin() + at)) return false;
        return true;
      });
  EXPECT_GT(run.saves, 0);
}

TEST(KillDuringSave, ConfigurationIsOldOrNew) {
  ScratchDir laid;
  LayOutDataFiles(laid.Path());
  const Bytes oldContent = ReadBytes(laid.Path() / "FESTRA.INI");
  ConfigRecord changed = DecodeConfigRecord(
      std::span<const std::uint8_t, ConfigRecordSize>(oldContent.data(), ConfigRecordSize));
  changed.SysopName = "Another Sysop";
  changed.GraphicSupport = 1;
  const auto encoded = EncodeConfigRecord(changed);
  const Bytes newContent(encoded.begin(), encoded.end());
  const KillRun run = KillMany("config", "FESTRA.INI", oldContent, newContent, Runs(),
                               [&](const Bytes& b) { return b == oldContent || b == newContent; });
  EXPECT_GT(run.saves, 0);
}

TEST(KillDuringSave, SwapFileIsOldOrNew) {
  const Bytes oldContent = SampleSwapFile();
  Bytes newContent = oldContent;
  newContent[0] = 4;  // target file 1 renamed
  std::copy_n("NEWS", 4, newContent.begin() + 1);
  std::fill(newContent.begin() + 5, newContent.begin() + 9, 0);
  newContent[1544 + 61] = 1;  // target file 2 switched on
  const KillRun run = KillMany("swap", "FESTRA.SWP", oldContent, newContent, Runs(),
                               [&](const Bytes& b) { return b == oldContent || b == newContent; });
  EXPECT_GT(run.saves, 0);
}

TEST(KillDuringSave, PrinterDefaultsAreOldOrNew) {
  const auto encoded = EncodePrinterSettings(DefaultPrinterSettings());
  const Bytes oldContent(encoded.begin(), encoded.end());
  PrinterSettings com = DefaultPrinterSettings();
  com.Name = "Serial Printer";
  com.Port = PortCom2;
  com.BaudRate = 8;
  const auto comEncoded = EncodePrinterSettings(com);
  const Bytes newContent(comEncoded.begin(), comEncoded.end());
  const KillRun run = KillMany("printer", "Printer.Dft", oldContent, newContent, Runs(),
                               [&](const Bytes& b) { return b == oldContent || b == newContent; });
  EXPECT_GT(run.saves, 0);
}

}  // namespace
}  // namespace festra::fault
