// Allocation failure anywhere in a read is the kit's out-of-memory error, never a std::bad_alloc: the global
// allocator of the kit's test programs fails the allocation chosen by the test.
#include "KitTestSupport.h"
#include "alloc/FailingAllocator.h"
#include "kit/OdError.h"

using namespace kittest;

TEST(AllocationFailure, AnyFailedAllocationOfAReadIsTheKitsOutOfMemoryError) {
  const std::string dxf = dxfWithEntities(
      "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nLWPOLYLINE\n8\n0\n90\n2\n10\n0\n20\n0\n42\n0.5\n10\n1\n20\n0\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nlabel\n"
      "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n{\\fArial;two}\\Plines\n");
  OdDbHostAppServices services;
  // How many allocations a whole read makes.
  const long total = countAllocations([&] { services.readBuffer(dxf.data(), dxf.size()); });
  ASSERT_GT(total, 100);
  int failures = 0;
  for (long k = 0; k < total; k += 1 + k / 50)
    failures += failsAsOutOfMemory(k, [&] { services.readBuffer(dxf.data(), dxf.size()); });
  EXPECT_GT(failures, 10);
}
