// The printer set-up, the dialog before printing and the serial form, run
// through the scripted terminal on the sample printer files.
#include <gtest/gtest.h>

#include <filesystem>

#include "print/dialogs/port_value_menus.h"
#include "print/dialogs/print_options_dialog.h"
#include "print/dialogs/printer_form.h"
#include "print/dialogs/printer_setup_dialog.h"
#include "print/dialogs/tests/print_test_support.h"
#include "print/printer_files.h"
#include "tui/colour_scheme.h"
#include "tui/screen.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {
namespace {

namespace fs = std::filesystem;
using testing::ExpectMessage;
using testing::FindText;
using testing::ReadBytes;
using testing::ResetUserInterface;
using testing::RowText;
using testing::ScriptedTerminal;
using testing::WriteBytes;

// The sample menu: the bar starts on the last name of the settings' record.
constexpr int ItemLaserJet = 3;
constexpr int ItemProprinter = 4;
constexpr int ItemEpson = 8;

class PrinterDialogs : public testing::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    testing::CopySamples(dir_, {"Printer.Nme", "Printer.Cde", "fPrint.WIN"});
    ResetUserInterface();
    for (int row = 1; row <= ScreenRows; ++row) WriteAt(1, row, 80, Replicate('.', 80), 0x07);
    background_ = Screen;
  }
  void WriteDefaults(const PrinterSettings& s) {
    const auto bytes = EncodePrinterSettings(s);
    WriteBytes("Printer.Dft", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  static std::vector<std::uint8_t> Encoded(const PrinterSettings& s) {
    const auto bytes = EncodePrinterSettings(s);
    return {bytes.begin(), bytes.end()};
  }
  ScreenBuffer background_;
};

// The printer form's field that is being edited (its value in InputField), or 0.
int ActiveField(const ScreenBuffer& s) {
  int active = 0;
  for (int field = 1; field <= 4; ++field) {
    const std::uint8_t attr = s.Attr(PrinterValueCol, PrinterValueRow[field]) & 0x7F;
    if (attr == ColourScheme.InputField) {
      EXPECT_EQ(active, 0) << "two fields active";
      active = field;
    }
  }
  return active;
}

std::string PrinterValue(const ScreenBuffer& s, int field) {
  return Trim(RowText(s, PrinterValueRow[field], PrinterValueCol,
                      PrinterValueCol + PrinterValueWidth[field] - 1));
}

std::string SerialValue(const ScreenBuffer& s, int field) {
  return Trim(RowText(s, SerialValueRow[field], SerialValueCol[field],
                      SerialValueCol[field] + SerialValueWidth[field] - 1));
}

auto ExpectField(int field) {
  return [field](const ScreenBuffer& s) { EXPECT_EQ(ActiveField(s), field); };
}

TEST_F(PrinterDialogs, FieldsCycleWithUpDownAndEnter) {
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(ActiveField(s), 1);
    EXPECT_EQ(s.Attr(PrinterValueCol, PrinterValueRow[1]), ColourScheme.InputField | 0x80);
    EXPECT_EQ(PrinterValue(s, 1), "Epson");
    EXPECT_EQ(PrinterValue(s, 2), "No");
    EXPECT_EQ(PrinterValue(s, 3), "60");
    EXPECT_EQ(PrinterValue(s, 4), "LPT1");
    EXPECT_EQ(s.Char(4, 7), 0xC9);  // the border is double while the set-up runs
    EXPECT_NE(FindText(s, "<CTRL-ENTER>"), std::make_pair(0, 0));
    EXPECT_EQ(FindText(s, "Accept Changes"), std::make_pair(39, 16));
  });
  term.Key(KeyUp).Check(ExpectField(4));
  term.Key(KeyUp).Check(ExpectField(3));
  term.Key(KeyUp).Check(ExpectField(2));
  term.Key(KeyDown).Check(ExpectField(3));
  term.Key(KeyEnter).Check(ExpectField(4));
  term.Key(KeyDown).Check(ExpectField(1));
  term.Key(KeyDown).Check(ExpectField(2));
  term.Key('x').Check(ExpectField(2));  // other keys keep the field
  term.Key(KeyEsc);
  PrinterSetupDialog();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(Screen, background_);
  EXPECT_EQ(ReadBytes("Printer.Dft"), Encoded(DefaultPrinterSettings()));  // created on entry
}

TEST_F(PrinterDialogs, LptPortClearsTheSerialFieldsAndCtrlEnterSaves) {
  PrinterSettings s = DefaultPrinterSettings();
  s.Port = PortCom1;
  s.BaudRate = 8;
  s.Parity = 3;
  s.DataBits = 4;
  s.StopBits = 2;
  WriteDefaults(s);
  ScriptedTerminal term;
  term.Key(KeyUp).Key(KeyEnter);  // field 4, open "Select Port" on COM1
  term.Check([](const ScreenBuffer& s) { EXPECT_NE(FindText(s, "Select Port").first, 0); });
  term.Keys({KeyUp, KeyUp, KeyUp, KeyEnter});  // LPT2
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(ActiveField(s), 1);
    EXPECT_EQ(PrinterValue(s, 4), "LPT2");
  });
  term.Key(KeyCtrlEnter);
  PrinterSetupDialog();
  EXPECT_TRUE(term.ScriptDone());
  s.Port = PortLpt2;
  s.BaudRate = s.Parity = s.DataBits = s.StopBits = 0;
  EXPECT_EQ(ReadBytes("Printer.Dft"), Encoded(s));
}

TEST_F(PrinterDialogs, ComPortOpensTheSerialFormWithItsDefaults) {
  ScriptedTerminal term;
  term.Key(KeyUp).Key(KeyEnter).Keys({KeyDown, KeyDown, KeyDown, KeyDown, KeyEnter});  // COM1
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(SerialValue(s, 0), "COM1");
    EXPECT_EQ(s.Attr(SerialValueCol[0], SerialValueRow[0]), ColourScheme.DialogText);
    EXPECT_EQ(SerialValue(s, 1), "4800");
    EXPECT_EQ(SerialValue(s, 2), "None");
    EXPECT_EQ(SerialValue(s, 3), "7 Bits");
    EXPECT_EQ(SerialValue(s, 4), "One");
    EXPECT_EQ(s.Attr(SerialValueCol[1], SerialValueRow[1]), ColourScheme.InputField | 0x80);
    EXPECT_EQ(s.Char(4, 7), 0xDA);  // the printer form's border is back to single
    EXPECT_EQ(PrinterValue(s, 4), "COM1");
  });
  // Parity: Odd; then Up wraps to stop bits; Esc leaves the form.
  term.Key(KeyDown).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Attr(SerialValueCol[2], SerialValueRow[2]) & 0x7F, ColourScheme.InputField);
  });
  term.Key(KeyEnter).Key(KeyDown).Key(KeyEnter);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(SerialValue(s, 2), "Odd");
    EXPECT_EQ(s.Attr(SerialValueCol[3], SerialValueRow[3]) & 0x7F, ColourScheme.InputField);
  });
  term.Key(KeyUp).Key(KeyUp).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Attr(SerialValueCol[1], SerialValueRow[1]) & 0x7F, ColourScheme.InputField);
  });
  term.Key(KeyUp).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(s.Attr(SerialValueCol[4], SerialValueRow[4]) & 0x7F, ColourScheme.InputField);
  });
  term.Key(KeyEsc).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(ActiveField(s), 1);  // the port menu's Enter moves on
    EXPECT_EQ(s.Char(4, 7), 0xC9);
    EXPECT_EQ(FindText(s, "Serial Settings").first, 0);
  });
  term.Key(KeyCtrlEnter);
  PrinterSetupDialog();
  EXPECT_TRUE(term.ScriptDone());
  PrinterSettings s = DefaultPrinterSettings();
  s.Port = PortCom1;
  s.BaudRate = 7;
  s.Parity = 2;
  s.DataBits = 3;
  s.StopBits = 1;
  EXPECT_EQ(ReadBytes("Printer.Dft"), Encoded(s));
}

TEST_F(PrinterDialogs, ChoosingAPrinterAndEscRestoring) {
  WriteDefaults(DefaultPrinterSettings());
  ScriptedTerminal term;
  // The same printer again: nothing changes, not even extended lines.
  term.Key(KeyEnter).Check(
      [](const ScreenBuffer& s) { EXPECT_NE(FindText(s, "Select A Printer").first, 0); });
  term.Key(KeyEnter).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(ActiveField(s), 2);
    EXPECT_EQ(PrinterValue(s, 2), "No");
  });
  // Another printer takes its extended lines from its code record.
  term.Key(KeyUp).Key(KeyEnter);
  for (int i = ItemEpson; i > ItemProprinter; --i) term.Key(KeyUp);
  term.Key(KeyEnter).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(PrinterValue(s, 1), "IBM Proprinter II / III / X24");
    EXPECT_EQ(PrinterValue(s, 2), "Yes");
    EXPECT_EQ(CurrentPrinterSettings.CodeRecord, 1);
    EXPECT_EQ(CurrentPrinterCodes.Entry(CodeLpi6),
              "\x1B"
              "A\x0C\x1B"
              "2");
  });
  term.Key(KeyUp).Key(KeyEnter).Key(KeyUp).Key(KeyEnter);  // HP LaserJet: no box characters
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(PrinterValue(s, 1), "HP LaserJet II / III / 4 (PCL)");
    EXPECT_EQ(PrinterValue(s, 2), "No");
  });
  // Extended lines by hand, then lines per page, then Esc.
  term.Key(KeyEnter).Check(
      [](const ScreenBuffer& s) { EXPECT_NE(FindText(s, "Use Extended Ascii Lines?").first, 0); });
  term.Key(KeyUp).Key(KeyEnter).Check(ExpectField(3));
  term.Type("0").Key(KeyDown).Check([](const ScreenBuffer& s) {
    EXPECT_EQ(ActiveField(s), 4);
    EXPECT_EQ(PrinterValue(s, 2), "Yes");
    EXPECT_EQ(PrinterValue(s, 3), "");  // 0 shows as an empty field
  });
  term.Key(KeyEsc);
  PrinterSetupDialog();
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(CurrentPrinterSettings, DefaultPrinterSettings());
  EXPECT_EQ(ReadBytes("Printer.Dft"), Encoded(DefaultPrinterSettings()));
  EXPECT_EQ(Screen, background_);
  // The codes stay those of the printer chosen last until the next load.
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn), "\x1B(s3B");
}

TEST_F(PrinterDialogs, EscInTheSetUpShowsTheOldValues) {
  PrinterSettings s = DefaultPrinterSettings();
  s.Port = PortLpt3;
  WriteDefaults(s);
  ScriptedTerminal term;
  term.Key(KeyF1).Key(KeyUp).Key(KeyEnter).Key(KeyDown).Key(KeyEnter);  // LPT4
  term.Key(KeyEsc);
  // Before printing the form stays up after the set-up: the old port shows.
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(PrinterValue(s, 4), "LPT3");
    EXPECT_EQ(s.Attr(PrinterValueCol, PrinterValueRow[4]), ColourScheme.FormValue);
    EXPECT_EQ(FindText(s, "Begin Printing"), std::make_pair(37, 16));
    EXPECT_EQ(s.Char(4, 7), 0xDA);
  });
  term.Key(KeyEsc);
  EXPECT_FALSE(PrintOptionsDialog());
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(Screen, background_);
}

TEST_F(PrinterDialogs, ChangesBeforePrintingHoldForOneJob) {
  WriteDefaults(DefaultPrinterSettings());
  ScriptedTerminal term;
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(FindText(s, "<F1>"), std::make_pair(24, 15));
    EXPECT_EQ(FindText(s, "Edit Options"), std::make_pair(29, 15));
    EXPECT_EQ(FindText(s, "<ESC>"), std::make_pair(44, 15));
    EXPECT_EQ(FindText(s, "Cancel"), std::make_pair(50, 15));
    EXPECT_EQ(s.Attr(29, 16), ColourScheme.KeyHelpKey | 0x80);
    EXPECT_EQ(PrinterValue(s, 1), "Epson");
  });
  term.Key(KeyF1);
  term.Key(KeyEnter);
  for (int i = ItemEpson; i > ItemLaserJet; --i) term.Key(KeyUp);
  term.Key(KeyEnter).Key(KeyCtrlEnter);
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(PrinterValue(s, 1), "HP LaserJet II / III / 4 (PCL)");
    EXPECT_NE(FindText(s, "Begin Printing").first, 0);  // the key help is back
  });
  term.Key(KeyEnter);
  EXPECT_TRUE(PrintOptionsDialog());
  EXPECT_EQ(Screen, background_);
  EXPECT_EQ(CurrentPrinterSettings.CodeRecord, 2);
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn), "\x1B(s3B");
  EXPECT_EQ(ReadBytes("Printer.Dft"), Encoded(DefaultPrinterSettings()));

  // The next job starts from Printer.Dft again.
  term.Check([](const ScreenBuffer& s) { EXPECT_EQ(PrinterValue(s, 1), "Epson"); });
  term.Key(KeyEnter);
  EXPECT_TRUE(PrintOptionsDialog());
  EXPECT_EQ(CurrentPrinterSettings.CodeRecord, 24);
  EXPECT_EQ(CurrentPrinterCodes.Entry(CodeBoldOn),
            "\x1B"
            "E");
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(PrinterDialogs, EmptyPrinterNameOpensTheSetUpAtOnce) {
  PrinterSettings s = DefaultPrinterSettings();
  s.Name = "   ";
  WriteDefaults(s);
  ScriptedTerminal term;
  // Esc with the name still empty ends printing before it starts.
  term.Check([](const ScreenBuffer& s) {
    EXPECT_EQ(ActiveField(s), 1);
    EXPECT_NE(FindText(s, "Accept Changes").first, 0);
  });
  term.Key(KeyEsc);
  EXPECT_FALSE(PrintOptionsDialog());
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(Screen, background_);

  // A printer chosen there lets printing begin. (The bar starts on "Epson",
  // the record's last name: choosing it again would change nothing.)
  term.Key(KeyEnter).Key(KeyUp).Key(KeyEnter).Key(KeyCtrlEnter);
  term.Check(
      [](const ScreenBuffer& s) { EXPECT_EQ(PrinterValue(s, 1), "Star NX-1000 (Epson mode)"); });
  term.Key(KeyEnter);
  EXPECT_TRUE(PrintOptionsDialog());
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(PrinterDialogs, EmptyPrinterNameWithoutPrinterFilesEnds) {
  PrinterSettings s = DefaultPrinterSettings();
  s.Name = "";
  WriteDefaults(s);
  fs::remove("Printer.Nme");
  fs::remove("Printer.Cde");
  ScriptedTerminal term;
  ExpectMessage(term, "Unable to find Printer.Nme", ' ');
  ExpectMessage(term, "Unable to find Printer.Cde", ' ');
  ExpectMessage(term, "No printer chosen. Unable to print!", ' ');
  EXPECT_FALSE(PrintOptionsDialog());
  EXPECT_TRUE(term.ScriptDone());
  EXPECT_EQ(Screen, background_);
}

TEST_F(PrinterDialogs, PrinterListFailuresEndTheSetUp) {
  const struct {
    std::size_t Size;
    const char* Message;
  } cases[] = {
      {52, "Unable to get enough memory for printer menu."},
      {0, "Unable to allocate enough memory for sorting routine."},
  };
  for (const auto& c : cases) {
    WriteBytes("Printer.Nme", std::vector<std::uint8_t>(c.Size, 0));
    ScriptedTerminal term;
    ExpectMessage(term, c.Message, ' ');
    PrinterSetupDialog();
    EXPECT_TRUE(term.ScriptDone()) << c.Size;
    EXPECT_EQ(Screen, background_);
  }
}

TEST_F(PrinterDialogs, MoreThan255PrintersListsTheFirst255) {
  std::vector<std::uint8_t> names;
  for (int i = 1; i <= 300; ++i) {
    testing::AppendBytes(names, EncodePrinterNameRecord({"Printer " + std::to_string(i), 0}));
  }
  WriteBytes("Printer.Nme", names);
  ScriptedTerminal term;
  // No name matches the settings' record: the menu opens at once.
  term.Key(KeyEnd).Check([](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "Printer 255").first, 0);
    EXPECT_EQ(FindText(s, "Printer 256").first, 0);
  });
  term.Key(KeyEsc);
  PrinterSetupDialog();
  EXPECT_TRUE(term.ScriptDone());
}

TEST_F(PrinterDialogs, ValueMenusWithoutMemoryKeepTheValue) {
  using Menu = void (*)(std::uint8_t&, KeyCode&);
  const struct {
    Menu Select;
    const char* Message;
  } cases[] = {
      {SelectPort, "Unable to allocate enough memory for port menu!"},
      {SelectBaudRate, "Unable to allocate enough memory for Baud menu!"},
      {SelectParity, "Unable to allocate enough memory for Parity menu!"},
      {SelectDataBits, "Unable to allocate enough memory for DataBits menu!"},
      {SelectStopBits, "Unable to allocate enough memory for StopBits menu!"},
  };
  for (const auto& c : cases) {
    ScriptedTerminal term;
    ExpectMessage(term, c.Message, ' ');
    FailAllocationAfter(0);
    std::uint8_t value = 2;
    KeyCode key = KeyDown;
    c.Select(value, key);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(key, KeyDown);
    EXPECT_TRUE(term.ScriptDone());
  }
  ClearAllocationFailure();
}

TEST_F(PrinterDialogs, ValueMenusTitlesAndItems) {
  using Menu = void (*)(std::uint8_t&, KeyCode&);
  const struct {
    Menu Select;
    const char* Title;
    std::vector<std::string> Items;
    std::uint8_t Last;  // the value of the last item
  } cases[] = {
      {SelectPort,
       "Select Port",
       {"LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"},
       PortCom4},
      {SelectBaudRate,
       "Select Baud Rate",
       {"110", "150", "300", "600", "1200", "2400", "4800", "9600"},
       8},
      {SelectParity, "Select Parity", {"None", "Odd", "Even"}, 3},
      {SelectDataBits, "Select Data Bits", {"5 Bits", "6 Bits", "7 Bits", "8 Bits"}, 4},
      {SelectStopBits, "Select Stop Bits", {"One", "Two"}, 2},
  };
  for (const auto& c : cases) {
    ScriptedTerminal term;
    term.Key(KeyEnter).Check([&c](const ScreenBuffer& s) {
      // The box's top is on row 5: the title on row 6, the items from row 8.
      EXPECT_EQ(FindText(s, c.Title).second, 6) << c.Title;
      for (std::size_t i = 0; i < c.Items.size(); ++i)
        EXPECT_EQ(FindText(s, c.Items[i]).second, static_cast<int>(8 + i)) << c.Items[i];
    });
    term.Key(KeyEnd).Key(KeyEnter);
    std::uint8_t value = 1;
    KeyCode key = 0;
    c.Select(value, key);
    EXPECT_EQ(value, c.Last) << c.Title;
    EXPECT_TRUE(term.ScriptDone());
  }
}

TEST_F(PrinterDialogs, ValueMenusStoreTheChoice) {
  ScriptedTerminal term;
  term.Key(KeyEnter).Check([](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, "Select Baud Rate").first, 0);
    EXPECT_NE(FindText(s, "9600").first, 0);
  });
  term.Key(KeyDown).Key(KeyEnter);
  std::uint8_t baud = 7;
  KeyCode key = 0;
  SelectBaudRate(baud, key);
  EXPECT_EQ(baud, 8);
  EXPECT_EQ(key, KeyEnter);
  // Esc in the open menu keeps the value.
  term.Key(KeyEnter).Key(KeyDown).Key(KeyEsc);
  std::uint8_t port = PortLpt1;
  SelectPort(port, key);
  EXPECT_EQ(port, PortLpt1);
  EXPECT_EQ(key, KeyEsc);
  EXPECT_TRUE(term.ScriptDone());
}

// The hidden cursor rests on the start of the value waiting for its key, and
// sits in the field while it is edited.
TEST_F(PrinterDialogs, CursorRestsOnTheWaitingValue) {
  ScriptedTerminal term;
  auto cursorOn = [&term](int col, int row) {
    return [&term, col, row](const ScreenBuffer&) {
      EXPECT_EQ(term.LastCursor().Col, col);
      EXPECT_EQ(term.LastCursor().Row, row);
    };
  };
  for (int field = 1; field <= 4; ++field) {
    if (field > 1) term.Key(KeyDown);
    term.Check(cursorOn(PrinterValueCol, PrinterValueRow[field]));
  }
  term.Key(KeyEsc);
  PrinterSetupDialog();
  EXPECT_TRUE(term.ScriptDone());
}

}  // namespace
}  // namespace festra
