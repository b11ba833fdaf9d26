/*
 * Passes notices synchronously through one process-wide function pointer; a later registration
 * replaces the earlier one.
 */
#include "platform/files/save_notice.h"

namespace festra {

namespace {
SaveNoticeReceiver receiver = nullptr;
}  // namespace

void SetSaveNoticeReceiver(SaveNoticeReceiver r) {
  receiver = r;
}

void TellSaveNotice(const SaveNotice& notice) {
  if (receiver != nullptr) receiver(notice);
}

}  // namespace festra
