// What the file layer has to tell the user about a save that is not its
// caller's to report: an interrupted save found and finished when a file is
// opened (or not, and why), another program's change that landed during a
// save and was kept under another name, a save made without a journal. The program says where it
// goes (a message box, standard error); without a receiver nothing is told.
#pragma once

#include <string>

namespace festra {

struct SaveNotice {
  enum class Kind {
    Finished,           // an interrupted save of the file was finished
    NotFinished,        // it could not be: the file is read as that save left it
    ChangedSince,       // nor was it to be: the file was written since, kept so
    ChangedDuringSave,  // another program wrote the file during the save
    Untrusted,          // a journal of a user festra does not trust: not applied
    JournalDamaged,     // a journal that is not whole: removed, the file read as it is
    NoJournal,          // saved in place with no place for a journal
    FinishedNextOpen,   // a failed save could not be undone: the next open finishes it
  };
  Kind What = Kind::Finished;
  std::string File;    // the name the program uses (FESTRA.SWP)
  std::string KeptAs;  // ChangedDuringSave: where the other program's content is
  std::string Owner;   // Untrusted: the journal's owner
};

using SaveNoticeReceiver = void (*)(const SaveNotice& notice);
void SetSaveNoticeReceiver(SaveNoticeReceiver receiver);
void TellSaveNotice(const SaveNotice& notice);

}  // namespace festra
