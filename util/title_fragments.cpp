#include "util/title_fragments.h"

#include "util/scramble.h"

namespace festra {

namespace {
constexpr ScrambledText Fragment1("Festra! Database Management");
constexpr ScrambledText Fragment2("1.00");
constexpr ScrambledText Fragment3("(C)");
constexpr ScrambledText Fragment4("2026");
constexpr ScrambledText Fragment5("Festra");
}  // namespace

std::string TitleFragment(int number) {
  switch (number) {
    case 1:
      return Fragment1.Plain();
    case 2:
      return Fragment2.Plain();
    case 3:
      return Fragment3.Plain();
    case 4:
      return Fragment4.Plain();
    case 5:
      return Fragment5.Plain();
    default:
      return {};
  }
}

}  // namespace festra
