#include "holidays/dialogs/holiday_field_dialogs.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/keys.h"
#include "holidays/holiday_dates.h"
#include "tui/messages.h"
#include "tui/pick_menu.h"
#include "tui/prompt_box.h"
#include "util/date.h"
#include "util/memory.h"
#include "util/strings.h"

namespace festra {

namespace {

struct SubMenuEnd {
  bool shown = false;  // false: its items could not be had (the message is out)
  KeyCode key = KeyEsc;
  std::uint16_t choice = 0;
};

// One of the field dialogs' small menus, its items taken for the call only.
SubMenuEnd RunSubMenu(std::string_view title, std::span<const std::string_view> names,
                      bool centreItems, std::uint16_t choice, std::string_view noMemory) {
  SubMenuEnd end;
  MenuItems items;
  if (!Reserve(items, names.size())) {
    ShowMessage(noMemory);
    return end;
  }
  for (std::size_t i = 0; i < names.size(); ++i) items[i].SetText(names[i]);
  end.shown = true;
  end.choice = choice;
  end.key = PickMenu(items, static_cast<int>(names.size()), end.choice,
                     {.Title = title, .CentreItems = centreItems});
  return end;
}

// The menus whose missing memory ends the field dialog as if it had gone
// through: week number, month, day of week.
bool WeekNumberMenu(HolidayRecord& record) {
  const SubMenuEnd end = RunSubMenu("Select Week Number", WeekNames, false, record.Week,
                                    "Unable to get enough memory for week number menu!");
  if (!end.shown) return true;
  if (end.key == KeyEnter) record.Week = end.choice;
  return end.key != KeyEsc;
}

bool MonthMenu(HolidayRecord& record) {
  std::array<std::string_view, 12> names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = MonthTable[i].Name;
  const SubMenuEnd end = RunSubMenu("Select Month", names, false, record.Month,
                                    "Unable to get enough memory for month menu!");
  if (!end.shown) return true;
  if (end.key == KeyEnter) record.Month = end.choice;
  return end.key != KeyEsc;
}

bool DayOfWeekMenu(HolidayRecord& record) {
  const SubMenuEnd end = RunSubMenu("Select Day Of Week", WeekdayNames, false,
                                    static_cast<std::uint16_t>(record.Day + 1),
                                    "Unable to get enough memory for day of week menu!");
  if (!end.shown) return true;
  if (end.key == KeyEnter) record.Day = static_cast<std::uint16_t>(end.choice - 1);
  return end.key != KeyEsc;
}

// The days the check of the day box allows in the record's month. A month
// outside 1..12 (only in records this program did not write) has no length of
// its own: it allows 31, as the "January" that the editor shows for it.
int DayCheckLength(const HolidayRecord& record) {
  const int length = MonthLength(Today.Year, record.Month);
  return length > 0 ? length : 31;
}

bool NameBox(HolidayRecord& record) {
  PromptBox box("Enter Holiday Name", 30);
  std::string name = record.Name;
  const KeyCode key = box.Edit(&name, 30, false);
  if (key != KeyEsc) record.Name = name;
  return key != KeyEsc;
}

bool ScreenTitleBox(HolidayRecord& record) {
  PromptBox box("Enter Screen Title", 18);
  std::string title = record.ScreenFileName;
  const KeyCode key = box.Edit(&title, 12, true);
  // A DOS file name of the current directory: no blanks and no path.
  if (key != KeyEsc) record.ScreenFileName = StripChars(title, " \\/");
  return key != KeyEsc;
}

bool DayBox(HolidayRecord& record) {
  const int length = DayCheckLength(record);
  PromptBox box("Enter Day in the Month", 22);
  KeyCode key = 0;
  for (;;) {
    auto day = static_cast<std::int8_t>(record.Day & 0xFF);
    key = box.Edit(&day, 2, false);
    if (key == KeyEsc) break;
    // The day is what the box showed and took, the whole field: a high byte
    // left by another program would otherwise make every entry fail.
    record.Day = static_cast<std::uint8_t>(day);
    if (record.Day >= 1 && record.Day <= length) break;
    if (key == KeyEnter) {
      ShowMessage("Valid days in " + std::string(MonthName(record.Month)) + " are 1 thru " +
                  std::to_string(length) + "!");
    }
  }
  return key != KeyEsc;
}

bool ShiftBox(HolidayRecord& record) {
  PromptBox box("Enter Days to Shift", 19);
  std::int8_t shift = record.Shift;
  const KeyCode key = box.Edit(&shift, 3, false);
  if (key != KeyEsc) record.Shift = shift;
  return key != KeyEsc;
}

}  // namespace

bool HolidayTypeMenu(HolidayRecord& record) {
  static constexpr std::array<std::string_view, 2> names = {"Constant", "Variable"};
  const SubMenuEnd end = RunSubMenu("Select Holiday Type", names, true, record.Type,
                                    "Unable to get enough memory for holiday type menu!");
  if (!end.shown) return false;
  if (end.key == KeyEnter) record.Type = static_cast<HolidayType>(end.choice);
  return end.key != KeyEsc;
}

bool EditHolidayField(HolidayRecord& record, int field) {
  if (record.Type == HolidayInternal) {
    ShowMessage("Unable to edit an internal holiday!");
    return false;
  }
  if (IsAuthorLocked(record) && field != FieldAuthorLock && field != FieldOnOffSwitch) {
    ShowMessage("Unable to edit holiday. Author lock!");
    return false;
  }
  switch (field) {
    case FieldHolidayName:
      return NameBox(record);
    case FieldScreenTitle:
      return ScreenTitleBox(record);
    case FieldAuthorLock:
      record.AuthorLock = record.AuthorLock == 0 ? 1 : 0;
      return true;
    case FieldOnOffSwitch:
      record.OnOffSwitch = record.OnOffSwitch == 0 ? 1 : 0;
      return true;
    case FieldScreenType:
      if (record.Type == HolidayConstant) {
        record.Type = HolidayVariable;
        // A day of the month past Saturday is no weekday; a Constant holiday
        // has no week, so it starts on the first.
        if (record.Day > 6) record.Day = 6;
        record.Week = 1;
      } else {
        record.Type = HolidayConstant;
      }
      return true;
    case FieldMonth:
      return MonthMenu(record);
    case FieldDay:
      return record.Type == HolidayVariable ? DayOfWeekMenu(record) : DayBox(record);
    case FieldWeek:
      return record.Type == HolidayVariable ? WeekNumberMenu(record) : true;
    case FieldShift:
      return ShiftBox(record);
    default:
      return true;
  }
}

}  // namespace festra
