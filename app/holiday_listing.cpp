#include "app/holiday_listing.h"

#include "holidays/holiday_file.h"
#include "holidays/holiday_list.h"
#include "holidays/holiday_sort.h"
#include "platform/files/dos_file.h"
#include "tui/messages.h"
#include "util/date.h"

namespace festra {

namespace {

ListingResult Failure(const ListingRequest& request, std::string_view reason, IoError error) {
  const int code = error.Code;
  return {code,
          {},
          "festra: " + request.FileShown + ": " + std::string(reason) + " (DOS error " +
              std::to_string(code) + ")"};
}

}  // namespace

ListingResult ListHolidays(const ListingRequest& request, const TextConverter& toLocale) {
  Today = request.Today;
  TableHolidayRule = request.Feasts;
  HolidayArray array;
  if (const auto failure = ReadHolidays(array)) {
    const bool io = failure->What == HolidayLoadFailure::Reason::Io ||
                    failure->What == HolidayLoadFailure::Reason::Missing;
    return Failure(request,
                   io ? IoErrorText(failure->Code) : std::string(HolidayLoadMessage(*failure)),
                   failure->Code);
  }
  HolidayList list;
  if (!FillHolidayList(array, list))
    return Failure(request, "Unable to get enough memory for holiday menu!", DosNotEnoughMemory);
  OrderHolidayList(list, request.Sort);
  ListingResult result;
  result.Out = request.Kind == ListingRequest::Format::Csv
                   ? HolidayListCsv(array, list, Today.Year, toLocale)
                   : HolidayListText(list, toLocale);
  return result;
}

}  // namespace festra
