// Allocation failure anywhere in a DWG read, strict or recovering, is the kit's out-of-memory error, never a
// std::bad_alloc nor a drawing read in part.
#include "kit/OdError.h"
#include "kit/db/Db.h"
#include "kit/dwg/DwgReader.h"
#include "tests/kit/alloc/FailingAllocator.h"
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(DwgAllocationFailure, AnyFailedAllocationOfAReadIsTheKitsOutOfMemoryError) {
  for (const char* name : {"r14/v.dwg", "2018/Polygon.dwg"}) {
    std::ifstream in(std::string(QUILLON_CORPUS_DIR) + "/dwg/" + name, std::ios::binary);
    if (!in) GTEST_SKIP() << "corpus absent";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (bool recover : {false, true}) {
      SCOPED_TRACE(std::string(name) + (recover ? " recovering" : " strict"));
      OdDbAuditInfo audit;
      OdDbReadOptions options;
      options.recover = recover;
      options.audit = &audit;
      auto read = [&] { odReadDwg(bytes.data(), bytes.size(), options); };
      const long total = kittest::countAllocations(read);
      ASSERT_GT(total, 100);
      for (long k = 0; k < total; k += 1 + k / 50)
        EXPECT_TRUE(kittest::failsAsOutOfMemory(k, read)) << "allocation " << k << " failed and the read went on";
    }
  }
}

}  // namespace
