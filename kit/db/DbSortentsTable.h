// SORTENTSTABLE: the draw order of a block's entities, filed in the block's extension dictionary under
// "ACAD_SORTENTS". Each listed entity is drawn by its sort handle instead of its own handle.
#pragma once
#include "kit/db/DbObject.h"
#include <utility>
#include <vector>

class OdDbBlockTableRecord;

class OdDbSortentsTable : public OdDbObject {
public:
  const char* isA() const override { return "AcDbSortentsTable"; }
  const char* dxfName() const override { return "SORTENTSTABLE"; }
  OdDbObjectId blockId;                                   // the block whose entities it orders
  std::vector<std::pair<OdDbObjectId, OdDbHandle>> sortHandles;  // entity, the handle it is drawn by
};

// The entities of a block in the order they are drawn: by sort handle (an entity's own handle when the
// table does not list it) when the block has a sort-entities table, else as the block holds them.
OdDbObjectIdArray odDbEntitiesInDrawOrder(const OdDbBlockTableRecord& block);
