// The journal of a save that writes into a data file itself (where a new file
// could not take the old one's place). Before the first byte of the file
// changes, the new content, the length the file is to have and the file's old
// bytes are written to a journal with a checksum and made durable; the journal
// goes when the file is whole and flushed. Whoever opens the file next and
// finds a whole journal writes its content again and so completes the save,
// from whatever moment stopped it (a redo journal), as long as the file is
// still as that save could have left it: each byte the old or the new one, the
// length between the two. A file that another program (or a festra that did
// not see the journal) wrote since keeps that change; the journal is removed.
// A journal that is not whole was cut short before the file was touched, and
// is removed.
//
// The journal is ".FESTRA.DAT.festra-journal" beside the file where the
// directory can be written (so that every user's festra finds it); else it is
// in the user's state directory ($XDG_STATE_HOME/festra, by default
// ~/.local/state/festra), named for the file's device and inode.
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

  // Writes the journal of the file `real`, open as `fd`, whose content is to
  // become `bytes` followed by the file's own bytes up to `length`, and makes
  // it durable. 0, or the errno of the failure; EBUSY when another save of the
  // file has its journal there now.
  int Begin(const std::string& real, int fd, std::span<const std::uint8_t> bytes,
            std::uint64_t length);
  // The file is whole: the journal goes.
  void Finish();
  bool Begun() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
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

// The journal's name beside a file of base name `base`.
std::string JournalNameBeside(const std::string& base);
// The directory of the journals that cannot sit beside their files.
std::string JournalStateDirectory();

}  // namespace festra
