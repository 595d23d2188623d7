// libFuzzer entry: any bytes through the strict and the recovering DWG reader, then the walks that follow an open.
#include "tests/kit/fuzz/WalksAfterOpen.h"
#include "kit/dwg/DwgReader.h"

namespace {

// DWG files are compact: a drawing worth walking is larger than a DXF one of the same content.
const size_t kMaxWalkedInput = 262144;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool recover : {false, true}) {
    OdDbAuditInfo audit;
    OdDbReadOptions options;
    options.recover = recover;
    options.audit = &audit;
    try {
      OdDbDatabasePtr db = odReadDwg(data, size, options);
      if (db) fuzzWalksAfterOpen(*db, size <= kMaxWalkedInput);
    } catch (const OdError&) {
      // Refusing a file is an answer; crashing, hanging or other exceptions are not.
    }
  }
  return 0;
}
