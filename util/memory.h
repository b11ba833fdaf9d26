// Reservations of item arrays and working copies. A dialog asks here before it
// takes memory, so that "not enough memory" is a path like any other: a request
// of zero items, a real shortage, or a failure injected by a test all answer false.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace festra {

// Decides whether the next reservation may succeed (consumes an injected failure).
bool AllocationAllowed();

// Test hook: the reservation after `skip` more successful ones fails, once.
void FailAllocationAfter(int skip);
void ClearAllocationFailure();

template <class T>
bool Reserve(std::vector<T>& v, std::size_t count) {
  v.clear();
  if (count == 0 || !AllocationAllowed()) return false;
  try {
    v.assign(count, T{});
  } catch (const std::bad_alloc&) {
    v.clear();
    return false;
  }
  return true;
}

}  // namespace festra
