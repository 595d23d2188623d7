/*
 * Works on the control vertices alone, so neither the faces nor the smoothing level affect extents
 * or transforms.
 */
#include "kit/db/DbSubDMesh.h"

OdResult OdDbSubDMesh::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const auto& p : vertices) ext.addPoint(p);
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbSubDMesh::transformBy(const OdGeMatrix3d& m) {
  for (auto& p : vertices) p = m * p;
  return eOk;
}
