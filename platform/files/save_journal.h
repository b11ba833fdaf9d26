// The journal of a save that writes into a data file itself (where a new file
// could not take the old one's place). Before the first byte of the file
// changes, the new content, the length the file is to have and the file's old
// bytes are written to a journal with a checksum and made durable; the journal
// goes when the file is whole and flushed. Whoever opens the file next and
// finds a whole journal writes its content again and so completes the save,
// from whatever moment stopped it (a redo journal), as long as the file is
// still as that save could have left it: each byte the old or the new one, the
// length between the two. That test, not the file's inode number (which FAT
// makes up at each mount), tells whether a journal found under the file's
// name is that file's. A file that another program (or a festra that did not
// see the journal) wrote since keeps that change; the journal is removed.
//
// Only a journal that its owner could have used to write the file itself is
// applied (platform/files/journal_trust.h); another is told and left alone. A
// journal that is not whole, or whose lengths no save can have written, is
// removed and told. Where the journal goes: platform/files/journal_places.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace festra {

class SaveJournal {
 public:
  SaveJournal() = default;
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;
  // A journal not finished stays where it is: the next opener completes it.
  ~SaveJournal();

  // The longest content a journal holds (a data file is at most 64 KB), and
  // the longest file it can describe.
  static constexpr std::uint64_t ContentMax = 64 * 1024;
  static constexpr std::uint64_t LengthMax = 1024 * 1024;

  // Writes the journal of the file `real`, open as `fd`, whose content is to
  // become `bytes` followed by the file's own bytes up to `length`, and makes
  // it durable. 0, or the errno of the failure: EBUSY when another save of the
  // file has its journal there now, EFBIG when the save is larger than a
  // journal holds, ENOSPC when no place could take it.
  int Begin(const std::string& real, int fd, std::span<const std::uint8_t> bytes,
            std::uint64_t length);
  // The file is whole: the journal goes.
  void Finish();
  bool Begun() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string second_;  // its name for the file's device and inode
  int fd_ = -1;
};

// Completes an interrupted save of the file `name` reaches (found in any
// letter case, links followed), telling it (SaveNotice Finished) once. Where
// it cannot (the file may not be written, or a save is under way at this
// moment), `view` gets the file as that save leaves it, true is returned, and
// a save that cannot be completed is told (NotFinished) once per run. A file
// changed since the save stopped is read as it is and the journal dropped,
// told (ChangedSince) once. False when the file is to be read as it is.
// `shown` is the name the user knows.
bool FinishInterruptedSave(const std::string& name, const std::string& shown,
                           std::vector<std::uint8_t>& view);

}  // namespace festra
