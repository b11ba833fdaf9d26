// The questions of an editing dialog on its way out. The dialog keeps a copy of
// its data and a changed flag; without changes every way out leaves at once.
#pragma once

#include <string_view>

namespace festra {

// How the user asked to leave.
enum class LeaveBy {
  Cancel,  // the CANCEL row: "Exit Without Saving. Are you sure?", No preselected
  Ok,      // the OK row: the save question, Yes preselected
  Esc,     // Esc: "Exiting Without Saving. Are you sure?", No preselected
};

// What the dialog does next.
enum class LeaveAction {
  Stay,     // the user said No to leaving: the dialog goes on
  Leave,    // leave as things are (nothing changed, or Esc confirmed)
  Discard,  // put the kept copy back and leave
  Save,     // save the changes and leave
};

struct LeaveOptions {
  // The question of OK; the holiday editor asks "Saving New Holiday. Are you sure?".
  std::string_view SavePrompt = "Saving New Data. Are you sure?";
};

[[nodiscard]] LeaveAction AskLeave(LeaveBy how, bool changed, const LeaveOptions& options = {});

}  // namespace festra
