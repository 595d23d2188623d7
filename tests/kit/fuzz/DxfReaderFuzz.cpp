// libFuzzer entry: any bytes through the strict and the recovering DXF reader, then the walks that follow an open:
// the summary, extents, drawing model space into a display list (MTEXT layout included) and exploding every
// reference below model space as the view's after-open step does, all within one bounded walk each.
#include "kit/DrawingSummary.h"
#include "kit/db/DbBlockWalk.h"
#include "kit/dxf/DxfReader.h"
#include "kit/gs/GiVectorizer.h"

namespace {

const size_t kMaxWalkedInput = 32768;

void explodeBelow(OdDbBlockWalk& walk, const OdDbEntityPtr& e) {
  if (!walk.visit()) return;
  if (auto ref = odCast<OdDbBlockReference>(e))
    walk.explodeReference(*ref, [&](const OdDbEntityPtr& piece) {
      explodeBelow(walk, piece);
      return false;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool recover : {false, true}) {
    OdDbAuditInfo audit;
    OdDbReadOptions options;
    options.recover = recover;
    options.audit = &audit;
    try {
      OdDbDatabasePtr db = odReadDxf(data, size, options);
      if (db) {
        OdDrawingSummary::of(*db);
        db->updateExtents();
        // The walks cost what the drawing holds: small inputs keep the fuzzer fast where mutations find faults.
        if (size > kMaxWalkedInput) continue;
        OdGiDisplayList list;
        OdGiVectorizer(*db, list).vectorizeBlock(db->getModelSpaceId());
        OdDbBlockWalk walk;
        OdDbBlockWalk::Join join(walk);
        if (auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>())
          for (const auto& id : ms->entities())
            if (auto e = id.openAs<OdDbEntity>()) explodeBelow(walk, e);
      }
    } catch (const OdError&) {
      // Refusing a file is an answer; crashing, hanging or other exceptions are not.
    }
  }
  return 0;
}
