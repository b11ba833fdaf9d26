// festra --list and --csv: the holiday list on standard output, without a
// terminal and without writing any file.
#pragma once

#include <cstdint>
#include <string>

#include "holidays/holiday_dates.h"
#include "holidays/holiday_listing.h"
#include "util/date.h"

namespace festra {

struct ListingRequest {
  enum class Format { Text, Csv };
  DateRecord Today;  // its year is the year of the dates
  FeastRule Feasts = FeastRule::Computed;
  Format Kind = Format::Text;
  std::uint8_t Sort = 0;  // as the sort menu: 0 file order, 1 by name, 2 by date
  // The data file as messages name it ("FESTRA.DAT", "DIR/FESTRA.DAT").
  std::string FileShown = "FESTRA.DAT";
};

struct ListingResult {
  int ExitCode = 0;   // 0, or the DOS error number
  std::string Out;    // for standard output; empty on an error
  std::string Error;  // one line for standard error, without its end
};

// The list of FESTRA.DAT in the current directory for the request's year, in
// the order asked for, each text made locale text by `toLocale`. Sets Today
// and the feast rule for the run; shows nothing and writes no file.
ListingResult ListHolidays(const ListingRequest& request, const TextConverter& toLocale);

}  // namespace festra
