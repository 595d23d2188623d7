#include "kit/gs/GiContextForDbDatabase.h"
#include "kit/gs/GiDisplayListBuild.h"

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
    OdGiDisplayListBuild::build(*m_db, blockId, m_shareBlocks, *list, m_buildThreads);
    ++m_vectorized;
  }
  return *m_lists.emplace(blockId.stub(), std::move(list)).first->second;
}
