/*
 * Finds where a multiline's elements cross the miter at each vertex, bounds the vertices together
 * with those points, and keeps both in step under a transform.
 */
#include "kit/db/DbMline.h"
#include <cmath>

OdGePoint3d OdDbMline::elementPoint(size_t v, size_t i) const {
  const Vertex& x = vertices[v];
  if (i >= x.elementParams.size() || x.elementParams[i].empty() || !std::isfinite(x.elementParams[i][0])) return x.position;
  return x.position + x.miter * x.elementParams[i][0];
}

OdResult OdDbMline::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (size_t v = 0; v < vertices.size(); ++v) {
    ext.addPoint(vertices[v].position);
    for (size_t i = 0; i < vertices[v].elementParams.size(); ++i) ext.addPoint(elementPoint(v, i));
  }
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbMline::transformBy(const OdGeMatrix3d& m) {
  const double s = m.scale();
  basePoint = m * basePoint;
  normal = (m * normal).normal();
  for (auto& v : vertices) {
    v.position = m * v.position;
    v.direction = (m * v.direction).normal();
    // The miter returns to unit length, so the scale goes into the parameters: at scale 2 an
    // offset of 0.5 becomes 1 along it.
    v.miter = (m * v.miter).normal();
    for (auto& params : v.elementParams)
      for (double& p : params) p *= s;
  }
  return eOk;
}
