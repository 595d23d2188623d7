#include "kit/gs/GiContextForDbDatabase.h"
#include "kit/gs/GiVectorizer.h"

void OdGiContextForDbDatabase::setDatabase(OdDbDatabase* db, bool enableObserving) {
  m_db = OdDbDatabasePtr(db);
  m_observing = enableObserving;
  invalidate();
}

const OdGiDisplayList& OdGiContextForDbDatabase::displayList(OdDbObjectId blockId) {
  auto& slot = m_lists[blockId.stub()];
  if (!slot) {
    slot = std::make_unique<OdGiDisplayList>();
    if (m_db) {
      OdGiVectorizer v(*m_db, *slot);
      if (auto btr = blockId.openAs<OdDbBlockTableRecord>()) slot->entities.reserve(btr->entityIds.size());
      v.vectorizeBlock(blockId);
      // The list lives as long as the drawing is shown: what the vectors grew by in advance goes back.
      slot->shrinkToFit();
      ++m_vectorized;
    }
  }
  return *slot;
}
