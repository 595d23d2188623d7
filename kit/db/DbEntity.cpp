/*
 * Resolves an entity's layer and linetype ids to names by opening their table records, and
 * supplies the failing defaults for extents, transform and explode that subclasses override.
 */
#include "kit/db/DbEntity.h"
#include "kit/db/DbSymbolTables.h"

OdString OdDbEntity::layer() const {
  auto l = m_layer.openAs<OdDbSymbolTableRecord>();
  return l ? l->name : OdString();
}

OdString OdDbEntity::linetype() const {
  // An erased linetype opens as null, so it also reads as ByLayer.
  auto l = m_linetype.openAs<OdDbSymbolTableRecord>();
  return l ? l->name : OdString(L"ByLayer");
}

OdResult OdDbEntity::getGeomExtents(OdGeExtents3d&) const { return eInvalidExtents; }
OdResult OdDbEntity::transformBy(const OdGeMatrix3d&) { return eNotImplemented; }
OdResult OdDbEntity::explode(OdRxObjectPtrArray&) const { return eNotImplemented; }
