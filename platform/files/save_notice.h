// What the file layer has to tell the user about a save that is not its
// caller's to report: an interrupted save found and finished when a file is
// opened, or another program's change that landed during a save and was kept
// under another name. The program says where it goes (a message box, standard
// error); without a receiver nothing is told.
#pragma once

#include <string>

namespace festra {

struct SaveNotice {
  enum class Kind {
    Finished,           // an interrupted save of the file was finished
    NotFinished,        // it could not be: the file is read as that save left it
    ChangedSince,       // nor was it to be: the file was written since, kept so
    ChangedDuringSave,  // another program wrote the file during the save
  };
  Kind What = Kind::Finished;
  std::string File;    // the name the program uses (FESTRA.SWP)
  std::string KeptAs;  // ChangedDuringSave: where the other program's content is
};

using SaveNoticeReceiver = void (*)(const SaveNotice& notice);
void SetSaveNoticeReceiver(SaveNoticeReceiver receiver);
void TellSaveNotice(const SaveNotice& notice);

}  // namespace festra
