#include "swap/swap_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/files/dos_file.h"
#include "platform/files/file_exists.h"
#include "platform/files/file_rewrite.h"
#include "platform/os/program_stop.h"

namespace festra {

namespace {

using SwapBytes = std::array<std::uint8_t, SwapDatabaseSize>;

void StopOnError(IoError err) {
  if (err != DosOk) RuntimeErrorStop(err, SwapFileName);
}

}  // namespace

void LoadSwapFile(SwapDatabase& db, FileStamp* stamp) {
  auto bytes = std::make_unique<SwapBytes>();
  bytes->fill(0);
  FileStamp loaded;
  if (!FileExists(SwapFileName)) {
    // The swapper finds a file from now on, whether or not the user saves.
    const RewriteResult made = RewriteFile(SwapFileName, *bytes, TailRule::Cut);
    StopOnError(made.Error);
    loaded = made.Stamp;
  } else {
    DosFile file;
    StopOnError(file.Open(SwapFileName, DosFile::Mode::Read));
    std::size_t got = 0;
    // A failed or short read keeps what came; the rest stays zero.
    (void)file.Read(bytes->data(), bytes->size(), got);
    (void)StampOpenFile(file, std::span<const std::uint8_t>(bytes->data(), got), loaded);
    StopOnError(file.Close());
  }
  if (stamp != nullptr) *stamp = loaded;
  db = DecodeSwapDatabase(*bytes);
}

IoError ReadSwapFile(SwapDatabase& db) {
  auto bytes = std::make_unique<SwapBytes>();
  bytes->fill(0);
  if (const auto err = FileAttributes(SwapFileName)) return err;
  DosFile file;
  if (const auto err = file.Open(SwapFileName, DosFile::Mode::Read)) return err;
  std::size_t got = 0;
  (void)file.Read(bytes->data(), bytes->size(), got);
  (void)file.Close();
  db = DecodeSwapDatabase(*bytes);
  return DosOk;
}

SaveOutcome SaveSwapFile(const SwapDatabase& db, FileStamp* stamp) {
  auto bytes = std::make_unique<SwapBytes>();
  EncodeSwapDatabase(db, *bytes);
  const RewriteResult r = RewriteFile(SwapFileName, *bytes, TailRule::Keep, stamp);
  if (r.Changed) return SaveOutcome::Changed;
  StopOnError(r.Error);
  if (stamp != nullptr) *stamp = r.Stamp;
  return SaveOutcome::Saved;
}

void CompactSwapScreens(SwapDatabase& db, int n) {
  auto& screens = db.Target(n).SwapScreens;
  std::stable_partition(screens.begin(), screens.end(),
                        [](const std::string& name) { return !name.empty(); });
}

}  // namespace festra
