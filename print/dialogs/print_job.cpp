#include "print/dialogs/print_job.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/os/program_stop.h"
#include "platform/printer/spool_file.h"
#include "print/dialogs/print_engine.h"
#include "print/dialogs/printer_file_reports.h"
#include "print/printer_files.h"
#include "tui/messages.h"

namespace festra {

namespace {

DosFile spoolFile;
SpoolOpen spoolOpen;       // where the job goes
std::string spoolPending;  // lines not yet written, like a text file's buffer
constexpr std::size_t SpoolBufferSize = 4096;

void WritePending() {
  if (spoolPending.empty()) return;
  if (const auto err = spoolFile.Write(spoolPending.data(), spoolPending.size()))
    RuntimeErrorStop(err, spoolOpen.Path);
  spoolPending.clear();
}

IoError ReadSpoolBack(std::vector<std::uint8_t>& bytes) {
  std::uint64_t size = 0;
  if (const auto err = spoolFile.Size(size)) return err;
  if (const auto err = spoolFile.Seek(0)) return err;
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  if (const auto err = spoolFile.Read(bytes.data(), bytes.size(), got)) return err;
  bytes.resize(got);
  return DosOk;
}

}  // namespace

bool BeginPrintJob() {
  LoadPrinterSettings();
  LoadPrinterCodes();
  spoolPending.clear();
  spoolOpen = OpenSpoolFile(SpoolFileName, spoolFile);
  // A link or a special file under the spool file's name is left alone.
  if (spoolOpen.Refused) {
    ShowMessage("Print.Tmp is not a plain file! Not printed.");
    return false;
  }
  if (spoolOpen.Error != DosOk) {
    ShowIoError(spoolOpen.Error);
    return false;
  }
  return true;
}

void PrintJobLine(std::string_view text) {
  if (!spoolFile.IsOpen()) RuntimeErrorStop(DosFileNotOpen, SpoolFileName);
  spoolPending.append(text);
  spoolPending.append("\r\n");
  if (spoolPending.size() >= SpoolBufferSize) WritePending();
}

void EndPrintJob() {
  if (!spoolFile.IsOpen()) RuntimeErrorStop(DosFileNotOpen, SpoolFileName);
  WritePending();
  // Read back through the descriptor that wrote it: between a close and a
  // reopen by name, a link put in its place would be followed.
  // A private spool file goes however the job ends, a program stop included.
  struct PrivateSpoolGone {
    ~PrivateSpoolGone() { RemovePrivateSpool(spoolOpen); }
  } gone;
  std::vector<std::uint8_t> bytes;
  if (const auto err = ReadSpoolBack(bytes)) RuntimeErrorStop(err, spoolOpen.Path);
  if (const auto err = spoolFile.Close()) RuntimeErrorStop(err, spoolOpen.Path);
  PrintFileBytes(spoolOpen.Path, bytes);
}

}  // namespace festra
