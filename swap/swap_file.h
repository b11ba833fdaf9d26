// FESTRA.SWP in the current directory: one SwapDatabase, read and written whole.
#pragma once

#include "core/io_error.h"
#include "platform/files/file_stamp.h"
#include "swap/swap_record.h"

namespace festra {

constexpr const char* SwapFileName = "FESTRA.SWP";

// Fills `db` from FESTRA.SWP; a missing file is created as 30880 zero bytes.
// A short file leaves the rest empty. Failing to create, open or close the
// file stops the program with its run-time error. `stamp` gets what was loaded.
void LoadSwapFile(SwapDatabase& db, FileStamp* stamp = nullptr);

// Reads FESTRA.SWP into `db` and nothing else: a missing file is not created
// (2). 0, or the DOS error of the open; a short file leaves the rest empty.
[[nodiscard]] IoError ReadSwapFile(SwapDatabase& db);
// Writes `db` over the first 30880 bytes of FESTRA.SWP (creating it when
// missing; a longer file keeps its bytes behind them), keeping the file the
// name reaches. A failure, which stops the program, leaves the old file whole.
// With `stamp`, a file changed since that load (the swapper updates it) is not
// written (Changed); after a save `stamp` is that of the file as written.
SaveOutcome SaveSwapFile(const SwapDatabase& db, FileStamp* stamp = nullptr);

// Closes up the swap screens of target file n (1 to 20): the names move to the
// front in their order, the empty slots follow.
void CompactSwapScreens(SwapDatabase& db, int n);

}  // namespace festra
