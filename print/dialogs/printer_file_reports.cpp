#include "print/dialogs/printer_file_reports.h"

#include "tui/messages.h"

namespace festra {

namespace {

void ShowErrors(const PrinterFileRead& read) {
  for (const IoError err : read.Errors) ShowIoError(err);
}

}  // namespace

void LoadPrinterCodes() {
  const PrinterFileRead read = ReadPrinterCodes();
  if (read.Missing) ShowMessage("Unable to find Printer.Cde");
  ShowErrors(read);
}

bool CheckPrinterFiles() {
  const PrinterFilesFound found = FindPrinterFiles();
  if (!found.Names) ShowMessage("Unable to find Printer.Nme");
  if (!found.Codes) ShowMessage("Unable to find Printer.Cde");
  return found.Names && found.Codes;
}

bool ReadPrinterNames(PrinterNameList& list) {
  const PrinterFileRead read = ReadPrinterNameFile(list);
  ShowErrors(read);
  if (read.NoMemory) ShowMessage("Unable to allocate enough memory for sorting routine.");
  return read.Kept;
}

}  // namespace festra
