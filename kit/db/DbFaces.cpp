#include "kit/db/DbFaces.h"
#include "kit/db/GeOcs.h"

using namespace odgeom;

// SOLID and TRACE corners are in the object coordinate system of the normal; 3DFACE corners in world coordinates.
OdResult OdDbFaceBase::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  bool face = dynamic_cast<const OdDbFace*>(this) != nullptr;
  OdGeMatrix3d m = face ? OdGeMatrix3d() : OdGeMatrix3d::planeToWorld(normal);
  for (const auto& c : corners) ext.addPoint(m * c);
  return eOk;
}

OdResult OdDbFaceBase::transformBy(const OdGeMatrix3d& m) {
  bool face = dynamic_cast<const OdDbFace*>(this) != nullptr;
  if (face) { for (auto& c : corners) c = m * c; return eOk; }
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal);
  OdGeVector3d n2 = transformNormal(m, normal);
  for (auto& c : corners) c = worldToOcs(n2, m * (toW * c));
  normal = n2;
  return eOk;
}
