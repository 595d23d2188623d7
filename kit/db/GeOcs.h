// Helpers shared by the entity geometry: object coordinate systems and transformed planes.
#pragma once
#include "kit/GeMatrix3d.h"

namespace odgeom {

// Most entities lie in the world plane: its axes need no working out.
inline bool isWorldNormal(const OdGeVector3d& n) { return n.x == 0 && n.y == 0 && n.z == 1; }
inline OdGeVector3d ocsX(const OdGeVector3d& n) { return isWorldNormal(n) ? OdGeVector3d::kXAxis : OdGeMatrix3d::arbitraryXAxis(n); }
inline OdGeVector3d ocsY(const OdGeVector3d& n) {
  return isWorldNormal(n) ? OdGeVector3d::kYAxis : n.normal().crossProduct(ocsX(n)).normal();
}
inline OdGePoint3d ocsToWorld(const OdGeVector3d& n, const OdGePoint3d& p) { return OdGeMatrix3d::planeToWorld(n).transform(p); }
inline OdGePoint3d worldToOcs(const OdGeVector3d& n, const OdGePoint3d& p) {
  OdGeVector3d x = ocsX(n), y = ocsY(n), z = n.normal();
  OdGeVector3d v = p.asVector();
  return {v.dotProduct(x), v.dotProduct(y), v.dotProduct(z)};
}
// The normal of a plane after a transform (orientation kept, so mirroring flips it).
inline OdGeVector3d transformNormal(const OdGeMatrix3d& m, const OdGeVector3d& n) {
  OdGeVector3d x = m.transform(ocsX(n)), y = m.transform(ocsY(n));
  OdGeVector3d r = x.crossProduct(y);
  return r.isZeroLength() ? n : r.normal();
}
// Angle of a world direction in the object coordinate system of n.
inline double ocsAngle(const OdGeVector3d& n, const OdGeVector3d& dir) {
  double a = std::atan2(dir.dotProduct(ocsY(n)), dir.dotProduct(ocsX(n)));
  return a < 0 ? a + 2 * M_PI : a;
}
// An angle brought into [0, 2*pi); 0 for values that are not finite.
inline double normalizeAngle(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 2 * M_PI);
  return a < 0 ? a + 2 * M_PI : a;
}

}  // namespace odgeom
