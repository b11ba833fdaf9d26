// The program's files are found whatever the letter case of their names, as
// under DOS: data unpacked from a DOS archive is often all in upper case.
#pragma once

#include <string>

namespace festra {

// The name to use for `name` (a file name, optionally behind a directory):
// `name` itself when an entry of exactly that spelling exists (or none exists
// in any case, so that a new file gets the spelling asked for), else the entry
// of its directory whose name differs only in the case of ASCII letters (the
// first in byte order when several do).
std::string FindFileName(const std::string& name);

}  // namespace festra
