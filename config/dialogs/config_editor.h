// The main menu's "Configure Festra!": the settings of FESTRA.INI in a menu.
#pragma once

namespace festra {

// Rows of the configuration menu.
enum ConfigRow : int {
  RowSysopName = 1,
  RowBbsName,
  RowSourcePath,
  RowArchiveFile,
  RowAsciiScreen,
  RowAnsiScreen,
  RowGraphicScreen,
  RowGraphicSupport,
  RowClearScreenType,
  RowSeparator,
  RowCancel,
  RowOk,
};

// Edits the in-memory configuration; OK saves it to FESTRA.INI after a
// question, CANCEL puts back what it was. Leaving with Esc keeps the edits in
// memory without writing them.
void EditConfiguration();

// The edit box of one setting row (1 to 8); the Graphic Support row toggles.
void EditConfigRow(int row);

// Sets the BBS package from a menu of the packages.
void ChooseBbsPackage();

}  // namespace festra
