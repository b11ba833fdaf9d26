#include "swap/swap_field_cleanup.h"

#include "swap/swap_record.h"
#include "util/strings.h"

namespace festra {

namespace {
std::string Cut(std::string s, std::size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}
}  // namespace

std::string CleanTargetName(std::string_view typed) {
  return Cut(StripChars(typed, " \\/."), TargetNameMax);
}

std::string CleanTargetPath(std::string_view typed) {
  std::string path = Trim(StripChars(Trim(typed), " "));
  if (!path.empty() && path.back() != '\\') path += '\\';
  return Cut(path, TargetPathMax);
}

std::string CleanSwapScreenName(std::string_view typed) {
  return Cut(StripChars(typed, " \\/"), SwapScreenNameMax);
}

}  // namespace festra
