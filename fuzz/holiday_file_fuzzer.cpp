// FESTRA.DAT as the holiday options find it: loaded, listed for a year,
// sorted in the three orders, each holiday's edit menu texts made, and the list
// printed (to ports that keep what they get).
// Input: the year (16 bits, 1 to 9999), a 16-bit length and that many bytes of
// terminal input (for the dialog before printing), then the file.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "holidays/dialogs/holiday_editor.h"
#include "holidays/dialogs/holiday_load.h"
#include "holidays/dialogs/holiday_sort_menu.h"
#include "holidays/dialogs/printed_holiday_list.h"
#include "holidays/holiday_file.h"
#include "holidays/holiday_list.h"
#include "holidays/run_state.h"
#include "util/date.h"

namespace festra::fuzz {
namespace {

std::vector<std::array<std::uint8_t, 86>> Slots(const HolidayList& list) {
  std::vector<std::array<std::uint8_t, 86>> out;
  for (const auto& line : list) out.push_back(line.Bytes);
  std::sort(out.begin(), out.end());
  return out;
}

// The line's text from `from`, as the order compares it.
std::string KeyText(const MenuItemText& line, std::size_t from) {
  const std::string text = line.Text();
  return from < text.size() ? text.substr(from) : std::string();
}

void CheckSorted(const HolidayList& before, const HolidayList& after, std::uint8_t method) {
  Check(Slots(before) == Slots(after), "sorting lost or changed a line");
  const std::size_t from = method == SortByName ? 6 : 0;
  // std::string compares its characters as unsigned bytes, as the order does.
  for (std::size_t i = 1; i < after.size(); ++i)
    Check(!(KeyText(after[i], from) < KeyText(after[i - 1], from)), "sorted lines out of order");
}

}  // namespace
}  // namespace festra::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace festra;
  using namespace festra::fuzz;
  EnterScratchDirectory();
  // The printer files that printing the list reads.
  static const bool printer =
      CopySample("fPrint.WIN") && CopySample("Printer.Nme") && CopySample("Printer.Cde");
  Check(printer, "no sample printer files (set FESTRA_SAMPLES)");
  testing::ResetUserInterface();
  ResetHolidaysState();
  InputReader in({data, size});
  Today.Year = static_cast<std::uint16_t>(in.Word() % 9999 + 1);
  const auto keys = in.Block();
  WriteFile(HolidayFileName, in.Rest());

  testing::ScriptedTerminal term;
  HolidayArray array;
  HolidayList list;
  RunDialog([&] {
    if (!BuildHolidayList(array, list)) {
      Check(array.Bytes.empty() && list.empty(), "a failed build kept its array or list");
      return;
    }
    Check(array.Count() >= 1 && array.Count() <= HolidayMaxRecords, "record count out of range");
    for (const auto& line : list) {
      const std::int32_t n = LineRecordNumber(line);
      Check(n >= 1 && n <= array.Count(), "a line names no record of the file");
    }
    for (std::uint8_t method : {SortByName, SortByDate, SortNone}) {
      const HolidayList before = list;
      SortHolidayList(list, method);
      if (method == SortNone) {
        Check(Slots(before) == Slots(list), "unsorting lost or changed a line");
        for (std::size_t i = 1; i < list.size(); ++i)
          Check(LineRecordNumber(list[i - 1]) <= LineRecordNumber(list[i]),
                "unsorted lines are not in file order");
      } else {
        CheckSorted(before, list, method);
      }
    }
    const std::string suffix = YearSuffix(Today.Year);
    for (std::size_t i = 0; i < list.size() && i < 300; ++i) {
      const HolidayRecord record = array.Record(LineRecordNumber(list[i]));
      Check(EditMenuTexts(record, list[i].Text()).size() == 12, "the edit menu lacks items");
      (void)PrintedHolidayLine(list[i], record, suffix);
    }
  });
  if (list.empty()) return 0;
  MemoryPorts ports;
  SetPrinterPorts(&ports);
  ScriptTerminalBytes(term, keys);
  RunDialog([&] { PrintHolidayList(array, list); });
  SetPrinterPorts(nullptr);
  return 0;
}
