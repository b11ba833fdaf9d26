// What the target file editor keeps of a typed name or path: the swapper
// builds file names from them, so blanks and separators go.
#pragma once

#include <string>
#include <string_view>

namespace festra {

// No blanks, backslashes, slashes or dots; at most 8 characters.
std::string CleanTargetName(std::string_view typed);
// No blanks; ends in a backslash when not empty and there is room; at most 50.
std::string CleanTargetPath(std::string_view typed);
// No blanks, backslashes or slashes; at most 12 characters.
std::string CleanSwapScreenName(std::string_view typed);

}  // namespace festra
