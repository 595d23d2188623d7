/*
 * Gives opaque entities a coarse extent from their collected points and transforms those points as
 * world coordinates.
 */
#include "kit/db/DbOpaqueEntity.h"

OdResult OdDbOpaqueEntity::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const auto& p : points) ext.addPoint(p);
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbOpaqueEntity::transformBy(const OdGeMatrix3d& m) {
  for (auto& p : points) p = m * p;
  return eOk;
}
