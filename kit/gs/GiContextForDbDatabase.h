// The display context of a database: which database is drawn, the palette background, and the
// display lists of its blocks (vectorised once and kept while the graphics model is enabled).
#pragma once
#include "kit/db/DbDatabase.h"
#include "kit/gs/GiDisplayList.h"
#include "kit/gs/GsTypes.h"
#include <memory>
#include <unordered_map>

class OdGiContextForDbDatabase;
using OdGiContextForDbDatabasePtr = OdSmartPtr<OdGiContextForDbDatabase>;

class OdGiContextForDbDatabase : public OdRxObject {
public:
  static OdGiContextForDbDatabasePtr createObject() { return odMake<OdGiContextForDbDatabase>(); }
  const char* isA() const override { return "OdGiContextForDbDatabase"; }

  void setDatabase(OdDbDatabase* db, bool enableObserving = true);
  OdDbDatabase* getDatabase() const { return m_db.get(); }
  bool isObserving() const { return m_observing; }

  // With the graphics model the vectorised blocks are kept between updates; without it every update
  // vectorises again.
  void enableGsModel(bool enable) { m_gsModel = enable; if (!enable) invalidate(); }
  bool useGsModel() const { return m_gsModel; }

  void setPaletteBackground(ODCOLORREF c) { m_background = c; }
  ODCOLORREF paletteBackground() const { return m_background; }
  void setPlotGeneration(bool on) { m_plot = on; }
  bool isPlotGeneration() const { return m_plot; }

  // Top-level block references share their blocks' primitives (on unless turned off; lists made afterwards follow).
  void shareBlockDefinitions(bool share) { m_shareBlocks = share; }
  // Threads that build a display list at most: 0 (the default) as many as its size and the process's cores make
  // worth it, 1 the caller's alone. The lists are the same either way.
  void setBuildThreads(unsigned threads) { m_buildThreads = threads; }

  // The display list of a block, vectorised on first use (std::bad_alloc, and no list kept, when even
  // the part that fits cannot be kept).
  const OdGiDisplayList& displayList(OdDbObjectId blockId);
  // Forgets every display list (after the database changed).
  void invalidate() { m_lists.clear(); }
  // Called by devices at the end of an update.
  void endUpdate() { if (!m_gsModel) invalidate(); }
  // Number of times a block was vectorised (views that zoom or pan never cause one).
  unsigned vectorizeCount() const { return m_vectorized; }

private:
  OdDbDatabasePtr m_db;
  bool m_observing = true;
  bool m_gsModel = true;
  bool m_plot = false;
  bool m_shareBlocks = true;
  unsigned m_buildThreads = 0;
  ODCOLORREF m_background = 0;
  std::unordered_map<OdDbStub*, std::unique_ptr<OdGiDisplayList>> m_lists;
  unsigned m_vectorized = 0;
};
