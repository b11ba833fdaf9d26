// "Global Extension Change": one new extension for the screen file name of
// every holiday, written to FESTRA.DAT at once.
#pragma once

#include <string>
#include <string_view>

#include "holidays/holiday_file.h"

namespace festra {

// Asks for the extension (proposing the first holiday's) and, after a "Yes",
// gives every record of `array` that extension and saves the array. The
// holiday list needs no rebuild: its lines show no file names.
void ChangeExtensions(HolidayArray& array);

// The screen file name with its extension replaced: cut at the first ".",
// then "." and `extension`, at most 12 characters in all.
std::string WithExtension(std::string_view screenFileName, std::string_view extension);

}  // namespace festra
