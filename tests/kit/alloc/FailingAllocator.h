// A global allocator that fails the allocation a test chooses (of those that throw when memory is short),
// linked into the kit's test programs.
#pragma once
#include "kit/OdError.h"
#include <gtest/gtest.h>

#include <atomic>
#include <string>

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

// Runs f with allocation k failing. True when f failed with the kit's one memory error (its code and text checked
// here); false when f completed, or failed otherwise (reported here).
template <class F>
bool failsAsOutOfMemory(long k, F&& f) {
  g_allocationsBeforeFailure = k;
  bool outOfMemory = false;
  try {
    f();
  } catch (const OdError& e) {
    outOfMemory = true;
    EXPECT_EQ(e.code(), eOutOfMemory) << "allocation " << k << ": " << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("out of memory: ", 0), 0u) << "allocation " << k << ": " << e.what();
  } catch (...) {
    ADD_FAILURE() << "allocation " << k << " failed with something other than OdError";
  }
  g_allocationsBeforeFailure = -1;
  return outOfMemory;
}

}  // namespace kittest
