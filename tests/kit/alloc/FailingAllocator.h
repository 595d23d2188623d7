// A global allocator that fails the allocation a test chooses, linked into the kit's test programs.
#pragma once
#include <atomic>

namespace kittest {

// Allocations left before the one that fails; negative: none fails.
extern std::atomic<long> g_allocationsBeforeFailure;

// Runs f once with no failure and answers how many allocations it made.
template <class F>
long countAllocations(F&& f) {
  g_allocationsBeforeFailure = 1L << 40;
  try {
    f();
  } catch (...) {
    g_allocationsBeforeFailure = -1;
    throw;
  }
  return (1L << 40) - g_allocationsBeforeFailure.exchange(-1);
}

}  // namespace kittest
