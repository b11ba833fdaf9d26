// The save journal reader, as the next festra that opens FESTRA.DAT meets a
// journal beside it: a planted journal is another user's input. Whatever the
// journal says, the open neither crashes nor grows the file beyond what a
// journal can describe, and the journal is gone afterwards (applied, dropped
// as stale or removed as damaged).
// Input: FESTRA.DAT as a 16-bit length and its bytes, then the journal.
#include <sys/stat.h>

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/files/dos_file.h"
#include "platform/files/journal_places.h"
#include "platform/files/save_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  InputReader in({data, size});
  const auto file = in.Block();
  WriteFile("FESTRA.DAT", file);
  const std::string journal = JournalNameBeside("FESTRA.DAT");
  WriteFile(journal, in.Rest());

  std::vector<std::uint8_t> read;
  (void)ReadFileBytes("FESTRA.DAT", read);
  Check(read.size() <= std::max<std::uint64_t>(file.size(), SaveJournal::LengthMax),
        "the open read more than a journal describes");
  struct stat st;
  Check(::stat("FESTRA.DAT", &st) == 0 &&
            static_cast<std::uint64_t>(st.st_size) <=
                std::max<std::uint64_t>(file.size(), SaveJournal::LengthMax),
        "the journal grew the file beyond what a save can write");
  Check(::stat(journal.c_str(), &st) != 0 || st.st_size == 0, "the journal outlived the open");
  RemoveFile(journal);
  return 0;
}
