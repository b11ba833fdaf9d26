#include "holidays/dialogs/holiday_editor.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "core/keys.h"
#include "holidays/dialogs/holiday_field_dialogs.h"
#include "holidays/holiday_dates.h"
#include "tui/leave_questions.h"
#include "tui/menu_exit_rows.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {

namespace {

constexpr int EditMenuItems = 12;
constexpr std::uint16_t CancelItem = 11;
constexpr std::uint16_t OkItem = 12;

// An Internal holiday's date comes from its list line ("MM/DD ..."): the
// month from the first two characters.
int LineMonth(std::string_view lineText) {
  if (lineText.size() < 2) return 0;
  const char a = lineText[0];
  const char b = lineText[1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

// The day: characters 4 and 5 of the line, without a leading "0".
std::string LineDay(std::string_view lineText) {
  std::string day(lineText.substr(std::min<std::size_t>(3, lineText.size()), 2));
  if (!day.empty() && day[0] == '0') day.erase(0, 1);
  return day;
}

std::string DayText(const HolidayRecord& record, std::string_view lineText) {
  switch (record.Type) {
    case HolidayConstant:
      return record.Day == 0 ? std::string() : std::to_string(record.Day);
    case HolidayVariable:
      return std::string(WeekdayName(record.Day));
    case HolidayInternal:
      return LineDay(lineText);
    default:
      return "n/a";
  }
}

}  // namespace

std::vector<std::string> EditMenuTexts(const HolidayRecord& record, std::string_view lineText) {
  const int month = record.Type == HolidayInternal ? LineMonth(lineText) : record.Month;
  std::vector<std::string> texts = {
      "Holiday Name:  " + record.Name,
      "Screen Title:  " + record.ScreenFileName,
      "Author Lock:   " + std::string(AuthorLockText(record)),
      "On/Off Switch: " + std::string(OnOffText(record)),
      "Screen Type:   " + std::string(HolidayTypeName(record.Type)),
      "Month:         " + std::string(MonthName(month)),
      "Day:           " + DayText(record, lineText),
      "Week:          " +
          (record.Type == HolidayVariable ? std::string(WeekName(record.Week)) : "n/a"),
      "Shift:         " + std::to_string(record.Shift),
  };
  std::size_t longest = 0;
  for (const auto& t : texts) longest = std::max(longest, t.size());
  const int width = static_cast<int>(longest);
  for (std::string& row : MenuExitRows(width, {"CANCEL", "OK"})) texts.push_back(std::move(row));
  return texts;
}

void EditHoliday(HolidayArray& array, const HolidayList& list, int recordNumber, int lineNumber) {
  MenuMaxRows = 12;
  if (!array.Has(recordNumber)) return;
  const HolidayRecord kept = array.Record(recordNumber);
  HolidayRecord record = kept;
  const std::string lineText = lineNumber >= 1 && lineNumber <= static_cast<int>(list.size())
                                   ? list[lineNumber - 1].Text()
                                   : std::string();
  bool changed = false;
  std::uint16_t choice = 0;

  MenuItems items;
  if (!Reserve(items, EditMenuItems)) {
    ShowMessage("Unable to get enough memory for edit holiday menu!");
    return;
  }
  for (;;) {
    const std::vector<std::string> texts = EditMenuTexts(record, lineText);
    for (int i = 0; i < EditMenuItems; ++i) items[i].SetText(texts[i]);
    const KeyCode key = PickMenu(items, EditMenuItems, choice, {.Title = "Select Item To Edit"});
    if (key == KeyEsc) {
      if (AskLeave(LeaveBy::Esc, changed) == LeaveAction::Stay) continue;
      break;
    }
    if (key != KeyEnter) continue;
    if (choice >= FieldHolidayName && choice <= FieldShift) {
      if (EditHolidayField(record, choice)) changed = true;
    } else if (choice == CancelItem) {
      // The record edited is a copy: leaving drops it.
      if (AskLeave(LeaveBy::Cancel, changed) != LeaveAction::Stay) break;
      choice = 0;
    } else if (choice == OkItem) {
      if (AskLeave(LeaveBy::Ok, changed, {.SavePrompt = "Saving New Holiday. Are you sure?"}) ==
          LeaveAction::Save) {
        array.SetRecord(recordNumber, record);
        SaveHolidays(array);
      }
      break;
    }
    // The line between the fields and the exits does nothing.
  }
  items.clear();
}

}  // namespace festra
