#include "tui/leave_questions.h"

#include "tui/pick_menu.h"

namespace festra {

LeaveAction AskLeave(LeaveBy how, bool changed, const LeaveOptions& options) {
  if (!changed) return LeaveAction::Leave;
  switch (how) {
    case LeaveBy::Cancel:
      return AskYesNo("Exit Without Saving. Are you sure?", false) ? LeaveAction::Discard
                                                                   : LeaveAction::Stay;
    case LeaveBy::Ok:
      return AskYesNo(options.SavePrompt, true) ? LeaveAction::Save : LeaveAction::Discard;
    case LeaveBy::Esc:
      break;
  }
  return AskYesNo("Exiting Without Saving. Are you sure?", false) ? LeaveAction::Leave
                                                                  : LeaveAction::Stay;
}

}  // namespace festra
