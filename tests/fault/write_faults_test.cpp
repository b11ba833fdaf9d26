// Saves that cannot be completed (a file-size limit, a full or read-only file
// system, a directory in a data file's place) and data files that another
// process removes or replaces while their dialog is open, through the real
// binary. Each ends with the message or stop the program gives for it, and
// every data file is byte for byte its old or its new content.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "print/printer_files.h"
#include "swap/swap_record.h"
#include "tests/fault/fault_support.h"

namespace festra::fault {
namespace {

namespace fs = std::filesystem;
using e2e::Millis;
using e2e::PtySession;

// Set by main: the test has mount points of its own, which vanish with it.
bool privateMounts = false;

e2e::PtyOptions Limited(const std::string& dir, std::size_t bytes) {
  e2e::PtyOptions options = FestraIn(dir);
  options.argv = {FESTRA_FILE_LIMIT, std::to_string(bytes), std::getenv("FESTRA_BINARY")};
  return options;
}

// In the swap editor: target file 1's On/Off Switch toggled, back to the top.
void ToggleFirstTarget(PtySession& s) {
  s.Press("Enter");
  ASSERT_TRUE(s.WaitForText("Target File Name:")) << s.ScreenText();
  s.Press("Down").Press("Down").Press("Enter");
  ASSERT_TRUE(s.WaitForText("On/Off Switch:       Off")) << s.ScreenText();
  s.Press("Esc");
  ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return !x.ContainsText("Target File Name:"); }))
      << s.ScreenText();
}

// OK and Yes in the swap editor's top menu.
void SaveSwap(PtySession& s) {
  s.Press("End").Press("Enter");
  ASSERT_TRUE(s.WaitForText("Saving New Data. Are you sure?")) << s.ScreenText();
  s.Press("Enter");
}

// Back in the main menu after the editor has closed.
bool BackInMainMenu(PtySession& s) {
  return s.WaitFor([](const PtySession& x) {
    return x.ContainsText("Swap Database Options") && !x.ContainsText("Saving New Data") &&
           !x.ContainsText("Target File #");
  });
}

Bytes SwapWithFirstTargetOff() {
  Bytes b = SampleSwapFile();
  b[61] = 0;  // target file 1, On/Off Switch
  return b;
}

// In the holiday options: record 1 (New Year's Day) deleted, with Yes to the question.
void DeleteFirstHoliday(PtySession& s) {
  s.Press("Down").Press("Down").Press("Enter");  // Delete Holiday
  ASSERT_TRUE(s.WaitForText("Select Holiday To Delete")) << s.ScreenText();
  s.Press("Enter");
  ASSERT_TRUE(s.WaitForText("OK to delete New Year's Day?")) << s.ScreenText();
  s.Press("Up").Press("Enter");  // Yes
}

Bytes WithoutFirstRecord(Bytes b) {
  b.erase(b.begin(), b.begin() + 64);
  return b;
}

// The run ends with "Runtime error N" below the restored screen, exit code N.
void ExpectRuntimeError(PtySession& s, int code) {
  const e2e::ExitStatus status = s.WaitExit(Millis{5000});
  EXPECT_TRUE(status.exited) << "signal " << status.signal << (status.timedOut ? " (hung)" : "");
  EXPECT_EQ(status.code, code);
  EXPECT_TRUE(s.ContainsText("Runtime error " + std::to_string(code))) << s.ScreenText();
  EXPECT_FALSE(s.AltScreen()) << "the terminal was not given back";
}

void ExpectUntouched(const std::string& dir, const DirPicture& before) {
  const DirPicture after = PictureOf(dir);
  EXPECT_EQ(ChangedFiles(before, after), std::vector<std::string>{}) << "files changed";
  EXPECT_EQ(NewFiles(before, after), std::vector<std::string>{}) << "files left behind";
}

class WriteFault : public ::testing::Test {
 protected:
  void SetUp() override { LayOutDataFiles(dir_.Path()); }
  // A small file system of `kb` kilobytes on the scratch directory, with the data
  // files laid out on it; false when this test may not mount.
  bool MountSmallFileSystem(int kb) {
    if (!privateMounts) return false;
    const std::string size = "size=" + std::to_string(kb) + "k";
    if (::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, size.c_str()) != 0) return false;
    mounted_ = true;
    LayOutDataFiles(dir_.Path());
    return true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
  }
  ScratchDir dir_;
  bool mounted_ = false;
};

TEST_F(WriteFault, SwapSaveBeyondFileSizeLimitStopsWithOldFileWhole) {
  const DirPicture before = PictureOf(dir_.Path());
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("swap database"), why, Limited(dir_.Path(), 10000));
  ASSERT_TRUE(s) << why;
  ToggleFirstTarget(*s);
  SaveSwap(*s);
  ExpectRuntimeError(*s, 101);
  ExpectUntouched(dir_.Path(), before);
}

TEST_F(WriteFault, PrinterSaveBeyondFileSizeLimitStopsWithOldFileWhole) {
  const DirPicture before = PictureOf(dir_.Path());
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("printer set-up"), why, Limited(dir_.Path(), 30));
  ASSERT_TRUE(s) << why;
  s->Press("Enter");
  WAIT_FOR_TEXT(*s, "Select A Printer");
  s->Press("Up").Press("Enter").Press("Ctrl+J");  // another printer, accepted
  ExpectRuntimeError(*s, 101);
  ExpectUntouched(dir_.Path(), before);
}

TEST_F(WriteFault, HolidayDeleteBeyondFileSizeLimitStopsWithOldFileWhole) {
  const DirPicture before = PictureOf(dir_.Path());
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("holiday database"), why, Limited(dir_.Path(), 1000));
  ASSERT_TRUE(s) << why;
  DeleteFirstHoliday(*s);
  ExpectRuntimeError(*s, 101);
  ExpectUntouched(dir_.Path(), before);
}

// A failed write of FESTRA.INI is reported and the program goes on.
TEST_F(WriteFault, ConfigSaveBeyondFileSizeLimitIsReportedWithOldFileWhole) {
  const DirPicture before = PictureOf(dir_.Path());
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("configuration"), why, Limited(dir_.Path(), 100));
  ASSERT_TRUE(s) << why;
  for (int i = 0; i < 7; ++i) s->Press("Down");
  s->Press("Enter");  // Graphic Support toggled
  s->Press("End").Press("Enter");
  WAIT_FOR_TEXT(*s, "Saving New Data. Are you sure?");
  s->Press("Enter");
  WAIT_FOR_TEXT(*s, "Disk Write Error!");
  s->Press("Esc");
  ASSERT_TRUE(s->WaitFor([](const PtySession& x) {
    return x.ContainsText("Swap Database Options") && !x.ContainsText("Disk Write Error!") &&
           !x.ContainsText("Sysop Name:");
  })) << s->ScreenText();
  s->Press("Esc");
  EXPECT_EQ(s->WaitExit().code, 0);
  ExpectUntouched(dir_.Path(), before);
}

TEST_F(WriteFault, SwapSaveOnFullFileSystemStopsWithOldFileWhole) {
  if (!MountSmallFileSystem(160)) GTEST_SKIP() << "cannot mount a small file system here";
  // Fill it up to less room than a new FESTRA.SWP needs.
  {
    std::ofstream filler(dir_.Path() / "filler", std::ios::binary);
    const std::string block(4096, 'F');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  fs::resize_file(dir_.Path() / "filler", fs::file_size(dir_.Path() / "filler") - 16 * 1024);
  const DirPicture before = PictureOf(dir_.Path());
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("swap database"), why);
  ASSERT_TRUE(s) << why;
  ToggleFirstTarget(*s);
  SaveSwap(*s);
  ExpectRuntimeError(*s, 101);
  ExpectUntouched(dir_.Path(), before);
}

TEST_F(WriteFault, SwapSaveOnReadOnlyFileSystemStopsWithOldFileWhole) {
  if (!MountSmallFileSystem(512)) GTEST_SKIP() << "cannot mount a small file system here";
  ASSERT_EQ(::mount(nullptr, dir_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  const DirPicture before = PictureOf(dir_.Path());
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("swap database"), why);
  ASSERT_TRUE(s) << why;
  ToggleFirstTarget(*s);
  SaveSwap(*s);
  ExpectRuntimeError(*s, 150);
  ExpectUntouched(dir_.Path(), before);
}

// A directory where a data file should be: the load fails as the program's
// own rules say: FESTRA.INI at start-up, the swap file and the printer
// defaults with a run-time error stop, the holiday file with a message.
TEST_F(WriteFault, DirectoryInPlaceOfDataFileStopsTheLoad) {
  {
    ScratchDir dir;
    LayOutDataFiles(dir.Path());
    fs::remove(dir.Path() / "FESTRA.INI");
    fs::create_directory(dir.Path() / "FESTRA.INI");
    const DirPicture before = PictureOf(dir.Path());
    PtySession s(FestraIn(dir.Path()));
    ExpectRuntimeError(s, 5);
    ExpectUntouched(dir.Path(), before);
  }
  {
    ScratchDir dir;
    LayOutDataFiles(dir.Path());
    fs::remove(dir.Path() / "FESTRA.DAT");
    fs::create_directory(dir.Path() / "FESTRA.DAT");
    const DirPicture before = PictureOf(dir.Path());
    PtySession s(FestraIn(dir.Path()));
    WAIT_FOR_TEXT(s, "Set Default Printer");
    s.WaitQuiet(Millis{50});
    s.Press("Down").Press("Down").Press("Enter");
    WAIT_FOR_TEXT(s, "File Access Denied!");
    s.Press("Esc");
    ASSERT_TRUE(s.WaitFor([](const PtySession& x) { return !x.ContainsText("Access Denied"); }));
    EXPECT_FALSE(s.ContainsText("Add New Holiday")) << "the holiday options opened";
    s.Press("Esc");
    EXPECT_EQ(s.WaitExit().code, 0);
    ExpectUntouched(dir.Path(), before);
  }
  for (const auto& [file, area] :
       {std::pair{"FESTRA.SWP", "swap database"}, std::pair{"Printer.Dft", "printer set-up"}}) {
    SCOPED_TRACE(file);
    ScratchDir dir;
    LayOutDataFiles(dir.Path());
    fs::remove(dir.Path() / file);
    fs::create_directory(dir.Path() / file);
    const DirPicture before = PictureOf(dir.Path());
    PtySession s(FestraIn(dir.Path()));
    WAIT_FOR_TEXT(s, "Set Default Printer");
    s.WaitQuiet(Millis{50});
    for (int i = 0; i < AreaNamed(area).Downs; ++i) s.Press("Down");
    s.Press("Enter");
    ExpectRuntimeError(s, 5);
    ExpectUntouched(dir.Path(), before);
  }
}

TEST_F(WriteFault, SwapFileRemovedWhileEditorOpenIsWrittenAnew) {
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("swap database"), why);
  ASSERT_TRUE(s) << why;
  fs::remove(dir_.Path() / "FESTRA.SWP");
  ToggleFirstTarget(*s);
  SaveSwap(*s);
  ASSERT_TRUE(BackInMainMenu(*s)) << s->ScreenText();
  EXPECT_EQ(ReadBytes(dir_.Path() / "FESTRA.SWP"), SwapWithFirstTargetOff());
  s->Press("Esc");
  EXPECT_EQ(s->WaitExit().code, 0);
  EXPECT_EQ(TemporaryFiles(dir_.Path()), std::vector<std::string>{});
}

// Another program replaced FESTRA.SWP while the editor had it: leaving writes
// nothing, and a save writes nothing either but says so.
TEST_F(WriteFault, SwapFileReplacedWhileEditorOpenIsLeftAlone) {
  const Bytes other(SwapDatabaseSize, 0);
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "leave");
    LayOutDataFiles(dir_.Path());
    std::string why;
    auto s = StartIn(dir_.Path(), AreaNamed("swap database"), why);
    ASSERT_TRUE(s) << why;
    WriteBytes(dir_.Path() / "FESTRA.SWP", other);
    if (save) {
      ToggleFirstTarget(*s);
      SaveSwap(*s);
      WAIT_FOR_TEXT(*s, "FESTRA.SWP was changed elsewhere! Not saved, loaded again.");
      s->Press("Enter");
    }
    s->Press("Esc");
    ASSERT_TRUE(BackInMainMenu(*s)) << s->ScreenText();
    s->Press("Esc");
    EXPECT_EQ(s->WaitExit().code, 0);
    EXPECT_EQ(ReadBytes(dir_.Path() / "FESTRA.SWP"), other);
  }
}

TEST_F(WriteFault, HolidayFileRemovedWhileOptionsOpenIsWrittenAnew) {
  const Bytes old = ReadBytes(dir_.Path() / "FESTRA.DAT");
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("holiday database"), why);
  ASSERT_TRUE(s) << why;
  fs::remove(dir_.Path() / "FESTRA.DAT");
  DeleteFirstHoliday(*s);
  ASSERT_TRUE(s->WaitFor([](const PtySession& x) {
    return x.ContainsText("Add New Holiday") && !x.ContainsText("OK to delete");
  })) << s->ScreenText();
  EXPECT_EQ(ReadBytes(dir_.Path() / "FESTRA.DAT"), WithoutFirstRecord(old));
  s->Press("Esc");
  ASSERT_TRUE(s->WaitFor([](const PtySession& x) { return !x.ContainsText("Add New Holiday"); }));
  s->Press("Esc");
  EXPECT_EQ(s->WaitExit().code, 0);
  EXPECT_EQ(TemporaryFiles(dir_.Path()), std::vector<std::string>{});
}

// Printer.Cde cut short between two print jobs: the second job reports the
// failed read and prints with the codes the first one read.
TEST_F(WriteFault, PrinterCodesShortenedBetweenJobsAreReportedAndTheJobPrints) {
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("holiday database"), why);
  ASSERT_TRUE(s) << why;
  const std::string port = dir_.Path() / "LPT1.out";
  int readErrors = 0;
  auto printList = [&] {
    for (int i = 0; i < 6; ++i) s->Press("Down");
    s->Press("Enter");  // Print Holidays
    // Messages about the codes may come before the form, over it and after
    // it; a blank answers them (Esc there would abort).
    bool begun = false;
    for (int step = 0; step < 10; ++step) {
      s->WaitQuiet(Millis{200});
      if (s->ContainsText("Disk Read Error!")) {
        ++readErrors;
        s->Send(" ");
        ASSERT_TRUE(s->WaitFor([](const PtySession& x) { return !x.ContainsText("Disk Read"); }));
      } else if (s->ContainsText("Begin Printing") && !begun) {
        begun = true;
        s->Press("Enter");
      } else if (begun && s->ContainsText("Add New Holiday") && !s->ContainsText("PLEASE WAIT") &&
                 !s->ContainsText("Begin Printing")) {
        break;
      }
    }
    ASSERT_TRUE(begun && s->ContainsText("Add New Holiday")) << s->ScreenText();
    s->Press("Home");
  };
  printList();
  const Bytes first = ReadBytes(port);
  ASSERT_GT(first.size(), 1000u) << "the first job printed nothing";
  EXPECT_EQ(readErrors, 0);
  // Ten printers left: the chosen one's record (24) is gone.
  fs::resize_file(dir_.Path() / "Printer.Cde", 10 * PrinterCodeRecordSize);
  printList();
  EXPECT_GT(readErrors, 0) << "the failed read was not reported";
  Bytes twice = first;
  twice.insert(twice.end(), first.begin(), first.end());
  EXPECT_EQ(ReadBytes(port), twice) << "the second job printed other codes";
  s->Press("Esc");
  ASSERT_TRUE(s->WaitFor([](const PtySession& x) { return !x.ContainsText("Add New Holiday"); }));
  s->Press("Esc");
  EXPECT_EQ(s->WaitExit().code, 0);
}

TEST_F(WriteFault, PrinterCodesRemovedWhileSetUpOpenIsReportedAndTheChoiceSaved) {
  std::string why;
  auto s = StartIn(dir_.Path(), AreaNamed("printer set-up"), why);
  ASSERT_TRUE(s) << why;
  fs::remove(dir_.Path() / "Printer.Cde");
  s->Press("Enter");
  WAIT_FOR_TEXT(*s, "Select A Printer");
  s->Press("Up").Press("Enter");  // another printer (Epson is the last)
  WAIT_FOR_TEXT(*s, "Unable to find Printer.Cde");
  s->Press("Esc");
  ASSERT_TRUE(s->WaitFor([](const PtySession& x) { return !x.ContainsText("Unable to find"); }));
  s->Press("Ctrl+J");
  ASSERT_TRUE(s->WaitFor([](const PtySession& x) { return !x.ContainsText("Printer Set-Up"); }))
      << s->ScreenText();
  s->Press("Esc");
  EXPECT_EQ(s->WaitExit().code, 0);
  const Bytes dft = ReadBytes(dir_.Path() / "Printer.Dft");
  ASSERT_EQ(dft.size(), PrinterSettingsSize);
  const PrinterSettings saved =
      DecodePrinterSettings(std::span<const std::uint8_t, PrinterSettingsSize>(dft.data(), 60));
  EXPECT_NE(saved.Name, DefaultPrinterSettings().Name) << "the new choice was not saved";
  EXPECT_EQ(TemporaryFiles(dir_.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace festra::fault

int main(int argc, char** argv) {
  // Before any thread starts: mounts made by this test stay its own.
  festra::fault::privateMounts = ::unshare(CLONE_NEWNS) == 0 &&
                                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
