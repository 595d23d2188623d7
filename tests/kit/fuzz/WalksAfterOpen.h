// The walks that follow an open in the view, for the fuzz targets: the summary and extents of any drawing, and for
// drawings small enough to keep the fuzzer fast, drawing model space into a display list (MTEXT layout included)
// and the step that turns attributes into texts, each within its own bounded walk.
#pragma once
#include "kit/DrawingSummary.h"
#include "kit/db/DbAttributeTexts.h"
#include "kit/gs/GiVectorizer.h"

inline void fuzzWalksAfterOpen(OdDbDatabase& db, bool drawn) {
  OdDrawingSummary::of(db);
  db.updateExtents();
  if (!drawn) return;
  OdGiDisplayList list;
  OdGiVectorizer(db, list).vectorizeBlock(db.getModelSpaceId());
  odDbConvertAttributesToTexts(db);
}
