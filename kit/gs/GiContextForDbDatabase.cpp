/*
 * Builds block display lists on demand and caches them by block id; without a database an empty
 * list is cached, and setDatabase() discards them all.
 */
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
      v.vectorizeBlock(blockId);
      ++m_vectorized;
    }
  }
  return *slot;
}
