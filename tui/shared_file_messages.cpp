#include "tui/shared_file_messages.h"

#include "tui/messages.h"

namespace festra {

bool LockForDialog(FileLock& lock, const std::string& fileName) {
  int holder = 0;
  if (lock.Acquire(fileName, holder)) return true;
  ShowMessage(holder > 0 ? fileName + " is in use by process " + std::to_string(holder) + "!"
                         : fileName + " is in use by another festra!");
  return false;
}

void ShowFileChanged(const std::string& fileName) {
  ShowMessage(fileName + " was changed elsewhere! Not saved, loaded again.");
}

std::string SaveNoticeText(const SaveNotice& notice) {
  switch (notice.What) {
    case SaveNotice::Kind::Finished:
      return "An interrupted save of " + notice.File + " was finished.";
    case SaveNotice::Kind::NotFinished:
      return "An interrupted save of " + notice.File + " could not be finished!";
    case SaveNotice::Kind::ChangedSince:
      return "An interrupted save of " + notice.File +
             " was not finished: changed elsewhere since.";
    case SaveNotice::Kind::Untrusted:
      return notice.File + " may hold an untrusted stopped save of " + notice.Owner +
             ": read as it is.";
    case SaveNotice::Kind::JournalDamaged:
      return "A damaged journal of a save of " + notice.File + " was removed.";
    case SaveNotice::Kind::NoJournal:
      return notice.File + " saved without a journal: a stop could tear it. Set XDG_STATE_HOME.";
    case SaveNotice::Kind::FinishedNextOpen:
      return "The failed save of " + notice.File +
             " could not be undone: the next open finishes it.";
    case SaveNotice::Kind::ChangedDuringSave:
      break;
  }
  const std::string changed = notice.File + " was changed elsewhere during the save! ";
  return changed + (notice.KeptAs.empty() ? "That change is lost." : "Kept as " + notice.KeptAs);
}

void ShowSaveNotice(const SaveNotice& notice) {
  ShowMessage(SaveNoticeText(notice));
}

}  // namespace festra
