// The printer files that the build generates for the demo directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "print/dialogs/printer_file_reports.h"
#include "print/printer_files.h"
#include "print/dialogs/printer_form.h"
#include "print/dialogs/tests/print_test_support.h"
#include "tui/colour_scheme.h"
#include "tui/screen.h"
#include "tui/window_file.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using testing::FindText;
using testing::ResetUserInterface;
using testing::RowText;
using testing::ScriptedTerminal;

class PrinterSamples : public testing::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    testing::CopySamples(dir_, {"Printer.Nme", "Printer.Cde", "fPrint.WIN"});
    ResetUserInterface();
  }
};

const PrinterCodes& CodesOf(std::int16_t record) {
  CurrentPrinterSettings.CodeRecord = record;
  LoadPrinterCodes();
  return CurrentPrinterCodes;
}

TEST_F(PrinterSamples, NamesPointAtRealCodeRecords) {
  ScriptedTerminal term;  // nothing may need telling
  ASSERT_TRUE(CheckPrinterFiles());
  PrinterNameList names;
  ASSERT_TRUE(ReadPrinterNames(names));
  ASSERT_GE(names.Count, 5);
  const auto cdeSize = fs::file_size("Printer.Cde");
  ASSERT_EQ(cdeSize % PrinterCodeRecordSize, 0u);
  bool epson = false;
  for (int i = 1; i <= names.Count; ++i) {
    const PrinterNameRecord r = names.Record(i);
    EXPECT_FALSE(r.Name.empty());
    EXPECT_GE(r.CodeRecord, 0);
    EXPECT_LT(static_cast<std::size_t>(r.CodeRecord), cdeSize / PrinterCodeRecordSize) << r.Name;
    if (r.Name == DefaultPrinterSettings().Name) epson = r.CodeRecord == 24;
  }
  EXPECT_TRUE(epson) << "the defaults' \"Epson\" is listed with record 24";
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(PrinterSamples, CodesOfThePrinterFamilies) {
  ScriptedTerminal term;
  const PrinterCodes epson = CodesOf(24);
  EXPECT_EQ(PrinterCodeBuffer[51], 1);  // prints box characters
  EXPECT_EQ(epson.Entry(CodeFormFeed), "\x0C");
  EXPECT_EQ(epson.Entry(CodeBoldOn),
            "\x1B"
            "E");
  EXPECT_EQ(epson.Entry(CodeCondensedOn), "\x0F");
  EXPECT_EQ(epson.Entry(CodeUnderlineOff), std::string("\x1B-\x00", 3));
  EXPECT_EQ(epson.Entry(CodeLetterQualityOn), std::string("\x1Bx\x01", 3));

  const PrinterCodes pcl = CodesOf(2);
  EXPECT_EQ(PrinterCodeBuffer[51], 0);  // Roman-8: no box characters
  EXPECT_EQ(pcl.Entry(CodeBoldOn), "\x1B(s3B");
  EXPECT_EQ(pcl.Entry(CodeLpi8), "\x1B&l8D");
  EXPECT_EQ(pcl.Entry(CodeLetterQualityOn), "");

  const PrinterCodes ibm = CodesOf(1);
  EXPECT_EQ(PrinterCodeBuffer[51], 1);
  EXPECT_EQ(ibm.Entry(CodeLetterQualityOn), std::string("\x1BI\x02", 3));

  const PrinterCodes text = CodesOf(0);
  EXPECT_EQ(text.Entry(CodeFormFeed), "\x0C");
  for (int k = 2; k <= PrinterCodeEntries; ++k) EXPECT_EQ(text.Entry(k), "");
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(PrinterSamples, FormsCarryTheirFramesAndLabels) {
  for (const bool colour : {false, true}) {
    ResetUserInterface(colour);
    WindowSaveArea printer{};
    OpenWindow(PrinterWindowNumber, PrinterWindowFile, printer);
    EXPECT_EQ(Screen.Char(PrinterFormX1, PrinterFormY1), 0xDA);
    EXPECT_EQ(Screen.Char(PrinterFormX2, PrinterFormY2), 0xD9);
    EXPECT_EQ(Screen.Attr(PrinterFormX1, PrinterFormY1), ColourScheme.TitleFrame);
    EXPECT_EQ(RowText(Screen, 13, 6, 21), "Printer Port   :");
    EXPECT_EQ(Screen.Attr(40, 8), ColourScheme.DialogText);
    EXPECT_EQ(Screen.Attr(PrinterValueCol, PrinterValueRow[1]), ColourScheme.FormValue);
    EXPECT_EQ(Screen.Attr(5, 15), ColourScheme.KeyHelpText);

    WindowSaveArea serial{};
    OpenWindow(SerialWindowNumber, PrinterWindowFile, serial);
    EXPECT_EQ(RowText(Screen, 9, 44, 57), "Baud Rate    :");
    EXPECT_EQ(FindText(Screen, "Serial Settings"), std::make_pair(53, 7));
    EXPECT_EQ(Screen.Attr(SerialValueCol[0], SerialValueRow[0]), ColourScheme.DialogText);
    RestoreWindow(serial);
    RestoreWindow(printer);
    EXPECT_EQ(Screen, ScreenBuffer{});
  }
}

}  // namespace
}  // namespace festra
