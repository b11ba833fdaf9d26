// What a dialog tells the user about a data file that others share: another
// festra has it open in a dialog, or another program changed it since it was
// loaded.
#pragma once

#include <string>

#include "platform/files/file_lock.h"
#include "platform/files/save_notice.h"

namespace festra {

// Takes the dialog's lock on `fileName`; false, after "FESTRA.SWP is in use by
// process 1234!", when another festra holds it.
bool LockForDialog(FileLock& lock, const std::string& fileName);

// "FESTRA.SWP was changed elsewhere! Not saved, loaded again."
void ShowFileChanged(const std::string& fileName);

// What the file layer tells of a save: "An interrupted save of FESTRA.DAT was
// finished.", "... could not be finished!", "... was not finished: changed
// elsewhere since.", or "FESTRA.SWP was changed elsewhere during the save!
// Kept as FESTRA.SWP.other", and the others of SaveNotice. Each fits the
// message box's 80 characters.
std::string SaveNoticeText(const SaveNotice& notice);
// The same in a message box: the receiver of the full-screen program.
void ShowSaveNotice(const SaveNotice& notice);

}  // namespace festra
