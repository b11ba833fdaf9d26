#include "holidays/holiday_sort.h"

#include <algorithm>
#include <cstring>

namespace festra {

namespace {

// Compares the line texts from position `from` (0-based) byte by byte as
// unsigned codes; a text that is the beginning of the other is the smaller.
int CompareText(const MenuItemText& a, const MenuItemText& b, std::size_t from) {
  const std::size_t lenA = std::min<std::size_t>(a.Bytes[0], 80);
  const std::size_t lenB = std::min<std::size_t>(b.Bytes[0], 80);
  const std::size_t restA = lenA > from ? lenA - from : 0;
  const std::size_t restB = lenB > from ? lenB - from : 0;
  const std::size_t common = std::min(restA, restB);
  if (common > 0) {
    if (const int c = std::memcmp(a.Bytes.data() + 1 + from, b.Bytes.data() + 1 + from, common))
      return c;
  }
  return restA < restB ? -1 : (restA > restB ? 1 : 0);
}

// True when line a's key is strictly greater than line b's.
bool KeyGreater(const MenuItemText& a, const MenuItemText& b, std::uint8_t method) {
  switch (method) {
    case SortByName:  // the padded name and "Off" / "On"
      return CompareText(a, b, 6) > 0;
    case SortByDate:  // the date, then the name
      return CompareText(a, b, 0) > 0;
    default:
      return LineRecordNumber(a) > LineRecordNumber(b);
  }
}

}  // namespace

// Stable insertion: each line goes in front of the first line before it whose
// key is greater; whole slots move, with one spare slot. The lines before it
// are already in order, so that first greater line is found by halving.
void OrderHolidayList(HolidayList& list, std::uint8_t method) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    std::size_t low = 0;
    std::size_t high = i;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (KeyGreater(list[mid], list[i], method))
        high = mid;
      else
        low = mid + 1;
    }
    const std::size_t j = low;
    if (j == i) continue;
    const MenuItemText spare = list[i];
    std::move_backward(list.begin() + static_cast<std::ptrdiff_t>(j),
                       list.begin() + static_cast<std::ptrdiff_t>(i),
                       list.begin() + static_cast<std::ptrdiff_t>(i + 1));
    list[j] = spare;
  }
}

}  // namespace festra
