#include "holidays/dialogs/extension_change.h"

#include "core/keys.h"
#include "holidays/holiday_record.h"
#include "tui/pick_menu.h"
#include "tui/prompt_box.h"
#include "util/strings.h"

namespace festra {

namespace {

constexpr std::size_t ExtensionMax = 3;

// What follows the first "." of the first holiday's screen file name.
std::string ProposedExtension(const HolidayArray& array) {
  const std::string name = array.Record(1).ScreenFileName;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return {};
  return name.substr(dot + 1, ExtensionMax);
}

std::string EnterExtension(const HolidayArray& array, KeyCode& key) {
  PromptBox box("Enter New File Extension For Holiday Files", 42);
  std::string extension = ProposedExtension(array);
  key = box.Edit(&extension, static_cast<int>(ExtensionMax), false);
  return extension;
}

}  // namespace

std::string WithExtension(std::string_view screenFileName, std::string_view extension) {
  std::string name(screenFileName.substr(0, screenFileName.find('.')));
  name += '.';
  name += extension;
  if (name.size() > HolidayScreenFileMax) name.resize(HolidayScreenFileMax);
  return name;
}

void ChangeExtensions(HolidayArray& array) {
  KeyCode key = 0;
  const std::string entered = EnterExtension(array, key);
  if (key == KeyEsc) return;
  if (!AskYesNo("OK to save new file extensions?", false)) return;
  std::string extension = StripChars(Trim(entered), " .\\/");
  if (extension.size() > ExtensionMax) extension.resize(ExtensionMax);
  // Every record, Internal and author-locked ones too.
  for (int n = 1; n <= array.Count(); ++n) {
    HolidayRecord record = array.Record(n);
    record.ScreenFileName = WithExtension(record.ScreenFileName, extension);
    array.SetRecord(n, record);
  }
  SaveHolidays(array);
}

}  // namespace festra
