// The replaceable global allocation functions, failing the allocation g_allocationsBeforeFailure counts down to.
#include "FailingAllocator.h"

#include <cstdlib>
#include <new>

namespace kittest {
std::atomic<long> g_allocationsBeforeFailure{-1};
}  // namespace kittest

namespace {

void* allocate(size_t n) {
  if (kittest::g_allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
      kittest::g_allocationsBeforeFailure-- == 0)
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
// Callers of the nothrow forms take a null answer in their stride (stable_sort sorts without its buffer), so
// a failure there is no fault for a test to find: these are neither counted nor failed.
void* operator new(size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
