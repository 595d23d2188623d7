#include "kit/gs/GiContextForDbDatabase.h"
#include "kit/gs/GiVectorizer.h"

void OdGiContextForDbDatabase::setDatabase(OdDbDatabase* db, bool enableObserving) {
  m_db = OdDbDatabasePtr(db);
  m_observing = enableObserving;
  invalidate();
}

const OdGiDisplayList& OdGiContextForDbDatabase::displayList(OdDbObjectId blockId) {
  auto found = m_lists.find(blockId.stub());
  if (found != m_lists.end()) return *found->second;
  // Kept only once whole: running out of memory on the way leaves no half list behind (the error goes to the caller).
  auto list = std::make_unique<OdGiDisplayList>();
  if (m_db) {
    OdGiVectorizer v(*m_db, *list);
    v.shareBlockDefinitions(m_shareBlocks);
    if (auto btr = blockId.openAs<OdDbBlockTableRecord>()) v.reserveFor(*btr);
    v.vectorizeBlock(blockId);
    // The list lives as long as the drawing is shown: what the vectors grew by in advance goes back.
    list->shrinkToFit();
    ++m_vectorized;
  }
  return *m_lists.emplace(blockId.stub(), std::move(list)).first->second;
}
