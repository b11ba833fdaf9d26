// The printer files as the dialogs read them: each failure told in its box.
#include "print/dialogs/printer_file_reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "print/dialogs/tests/print_test_support.h"
#include "util/memory.h"

namespace festra {
namespace {

using testing::AppendBytes;
using testing::ExpectMessage;
using testing::ResetUserInterface;
using testing::ScriptedTerminal;
using testing::WriteBytes;

using PrinterFiles = testing::PrintTest;

// Printer.Cde with the given records.
void WriteCodeFile(const std::vector<PrinterCodeRecord>& records) {
  std::vector<std::uint8_t> bytes;
  for (const auto& r : records) AppendBytes(bytes, EncodePrinterCodeRecord(r));
  WriteBytes("Printer.Cde", bytes);
}

TEST_F(PrinterFiles, UnreadableCodeRecordKeepsTheRecordLastRead) {
  PrinterCodeRecord r;
  r.Slots[1] = {1, 1};
  r.Pool[0] = 'B';
  WriteCodeFile({r});
  ResetUserInterface();
  ScriptedTerminal term;
  CurrentPrinterSettings.CodeRecord = 0;
  LoadPrinterCodes();
  ASSERT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn), "B");

  ExpectMessage(term, "Disk Read Error!", ' ');
  CurrentPrinterSettings.CodeRecord = 5;  // past the end of the file
  LoadPrinterCodes();
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn), "B");
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeFormFeed), "\x0C");

  ExpectMessage(term, "Disk Seek Error!", ' ');
  CurrentPrinterSettings.CodeRecord = -1;
  LoadPrinterCodes();
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn), "B");
  EXPECT_TRUE(term.ScriptDone());

  // A file that cannot be opened: open, position, read and close each tell.
  std::filesystem::remove("Printer.Cde");
  std::filesystem::create_directory("Printer.Cde");
  ExpectMessage(term, "File Access Denied!", ' ');
  for (int step = 0; step < 3; ++step) ExpectMessage(term, "File Not Open!", ' ');
  CurrentPrinterSettings.CodeRecord = 0;
  LoadPrinterCodes();
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn), "B");
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(PrinterFiles, MissingCodeFileLeavesTheFormFeedOnly) {
  ResetUserInterface();
  ScriptedTerminal term;
  CurrentPrinterCodes.Entry(CodeBoldOn) = "old";
  ExpectMessage(term, "Unable to find Printer.Cde", ' ');
  LoadPrinterCodes();
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeFormFeed), "\x0C");
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn), "");
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(PrinterFiles, CheckTellsOfEachMissingFileInOrder) {
  ResetUserInterface();
  ScriptedTerminal term;
  ExpectMessage(term, "Unable to find Printer.Nme", ' ');
  ExpectMessage(term, "Unable to find Printer.Cde", ' ');
  EXPECT_FALSE(CheckPrinterFiles());
  EXPECT_TRUE(term.ScriptDone());

  WriteBytes("Printer.Cde", {});
  ExpectMessage(term, "Unable to find Printer.Nme", ' ');
  EXPECT_FALSE(CheckPrinterFiles());
  WriteBytes("Printer.Nme", {});
  EXPECT_TRUE(CheckPrinterFiles());
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(PrinterFiles, NameFileFailures) {
  ResetUserInterface();
  ScriptedTerminal term;
  PrinterNameList list;
  ExpectMessage(term, "File Not Found!", ' ');
  EXPECT_FALSE(ReadPrinterNames(list));

  WriteBytes("Printer.Nme", {});
  ExpectMessage(term, "Unable to allocate enough memory for sorting routine.", ' ');
  EXPECT_FALSE(ReadPrinterNames(list));

  WriteBytes("Printer.Nme", std::vector<std::uint8_t>(53, 0));
  FailAllocationAfter(0);
  ExpectMessage(term, "Unable to allocate enough memory for sorting routine.", ' ');
  EXPECT_FALSE(ReadPrinterNames(list));
  EXPECT_TRUE(list.Bytes.empty());
  EXPECT_TRUE(term.ScriptDone());
  ClearAllocationFailure();
}

}  // namespace
}  // namespace festra
