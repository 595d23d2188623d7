// libFuzzer entry: any bytes through the strict and the recovering DWG reader, and the summary walk.
#include "kit/DrawingSummary.h"
#include "kit/dwg/DwgReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool recover : {false, true}) {
    OdDbAuditInfo audit;
    OdDbReadOptions options;
    options.recover = recover;
    options.audit = &audit;
    try {
      OdDbDatabasePtr db = odReadDwg(data, size, options);
      if (db) {
        OdDrawingSummary::of(*db);
        db->updateExtents();
      }
    } catch (const OdError&) {
      // Refusing a file is an answer; crashing, hanging or other exceptions are not.
    }
  }
  return 0;
}
