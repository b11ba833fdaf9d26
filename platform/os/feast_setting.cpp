#include "platform/os/feast_setting.h"

#include <cstdlib>
#include <string_view>

namespace festra {

bool ReadTableOnlyFeasts(std::string& error) {
  error.clear();
  const char* setting = std::getenv("FESTRA_FEASTS");
  if (setting == nullptr) return false;
  const std::string_view value = setting;
  if (value == "table") return true;
  if (value.empty() || value == "computed") return false;
  error = "FESTRA_FEASTS must be 'table' or 'computed', not '" + std::string(value) + "'";
  return false;
}

}  // namespace festra
