#include "util/date.h"

namespace festra {

DateRecord Today;

}  // namespace festra
