// Allocation failure anywhere in a read is the kit's out-of-memory error, never a std::bad_alloc: the global
// allocator of this test program fails the allocation chosen by the test.
#include "KitTestSupport.h"
#include "kit/OdError.h"
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the one that fails; negative: none fails.
std::atomic<long> g_allocationsBeforeFailure{-1};

void* allocate(size_t n) {
  if (g_allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 && g_allocationsBeforeFailure-- == 0)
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
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace kittest;

TEST(AllocationFailure, AnyFailedAllocationOfAReadIsTheKitsOutOfMemoryError) {
  const std::string dxf = dxfWithEntities(
      "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nLWPOLYLINE\n8\n0\n90\n2\n10\n0\n20\n0\n42\n0.5\n10\n1\n20\n0\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nlabel\n"
      "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n{\\fArial;two}\\Plines\n");
  OdDbHostAppServices services;
  // How many allocations a whole read makes.
  g_allocationsBeforeFailure = 1L << 40;
  services.readBuffer(dxf.data(), dxf.size());
  const long total = (1L << 40) - g_allocationsBeforeFailure.exchange(-1);
  ASSERT_GT(total, 100);
  int failures = 0;
  for (long k = 0; k < total; k += 1 + k / 50) {
    g_allocationsBeforeFailure = k;
    try {
      services.readBuffer(dxf.data(), dxf.size());
    } catch (const OdError& e) {
      ++failures;
      EXPECT_EQ(e.code(), eOutOfMemory) << "allocation " << k << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("out of memory: ", 0), 0u) << e.what();
    } catch (...) {
      ADD_FAILURE() << "allocation " << k << " failed the read with something other than OdError";
    }
    g_allocationsBeforeFailure = -1;
  }
  EXPECT_GT(failures, 10);
}
