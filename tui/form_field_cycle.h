// The fields of a form are visited in a ring: Up goes to the previous one,
// Down and Enter to the next, past the last back to the first.
#pragma once

#include "core/keys.h"

namespace festra {

// The field after `field` (1..count) for `key`; other keys stay on `field`.
constexpr int NextFormField(int field, int count, KeyCode key) {
  switch (key) {
    case KeyUp:
      return field <= 1 ? count : field - 1;
    case KeyDown:
    case KeyEnter:
      return field >= count ? 1 : field + 1;
    default:
      return field;
  }
}

}  // namespace festra
