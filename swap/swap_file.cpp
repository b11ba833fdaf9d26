#include "swap/swap_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/dos_file.h"
#include "platform/program_stop.h"
#include "util/file_exists.h"

namespace festra {

namespace {

using SwapBytes = std::array<std::uint8_t, SwapDatabaseSize>;

void StopOnError(IoError err) {
  if (err != DosOk) RuntimeErrorStop(err);
}

}  // namespace

void LoadSwapFile(SwapDatabase& db) {
  auto bytes = std::make_unique<SwapBytes>();
  bytes->fill(0);
  if (!FileExists(SwapFileName)) {
    // The swapper finds a file from now on, whether or not the user saves.
    StopOnError(ReplaceFileContents(SwapFileName, *bytes, false));
  } else {
    DosFile file;
    StopOnError(file.Open(SwapFileName, DosFile::Mode::Read));
    std::size_t got = 0;
    // A failed or short read keeps what came; the rest stays zero.
    (void)file.Read(bytes->data(), bytes->size(), got);
    StopOnError(file.Close());
  }
  db = DecodeSwapDatabase(*bytes);
}

void SaveSwapFile(const SwapDatabase& db) {
  auto bytes = std::make_unique<SwapBytes>();
  EncodeSwapDatabase(db, *bytes);
  StopOnError(ReplaceFileContents(SwapFileName, *bytes, true));
}

void CompactSwapScreens(SwapDatabase& db, int n) {
  auto& screens = db.Target(n).SwapScreens;
  std::stable_partition(screens.begin(), screens.end(),
                        [](const std::string& name) { return !name.empty(); });
}

}  // namespace festra
