// libFuzzer entry: any bytes through the strict and the recovering DXF reader, then the walks that follow an open.
#include "tests/kit/fuzz/WalksAfterOpen.h"
#include "kit/dxf/DxfReader.h"

namespace {

// The walks cost what the drawing holds: small inputs keep the fuzzer fast where mutations find faults.
const size_t kMaxWalkedInput = 32768;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool recover : {false, true}) {
    OdDbAuditInfo audit;
    OdDbReadOptions options;
    options.recover = recover;
    options.audit = &audit;
    try {
      OdDbDatabasePtr db = odReadDxf(data, size, options);
      if (db) fuzzWalksAfterOpen(*db, size <= kMaxWalkedInput);
    } catch (const OdError&) {
      // Refusing a file is an answer; crashing, hanging or other exceptions are not.
    }
  }
  return 0;
}
