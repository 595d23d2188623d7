/*
 * Places an image in the world from its origin, two per-pixel vectors and pixel size; a transform
 * changes the origin and vectors and leaves the size a pixel count.
 */
#include "kit/db/DbRaster.h"

void OdDbRasterImage::getVertices(OdGePoint3d out[4]) const {
  OdGeVector3d u = uVector * size.x, v = vVector * size.y;
  out[0] = origin; out[1] = origin + u; out[2] = origin + u + v; out[3] = origin + v;
}

OdResult OdDbRasterImage::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  // Only a clipped wipeout is measured by its boundary; a clipped plain image still reports its
  // full frame.
  if (!clipBoundary.empty() && clipping && dynamic_cast<const OdDbWipeout*>(this)) {
    // Wipeout boundaries are in pixel space with the origin at the image centre, y down.
    for (const auto& p : clipBoundary) ext.addPoint(origin + uVector * (p.x + 0.5) * size.x + vVector * (0.5 - p.y) * size.y);
    if (ext.isValidExtents()) return eOk;
  }
  OdGePoint3d c[4];
  getVertices(c);
  for (const auto& p : c) ext.addPoint(p);
  return eOk;
}

OdResult OdDbRasterImage::transformBy(const OdGeMatrix3d& m) {
  origin = m * origin; uVector = m * uVector; vVector = m * vVector;
  return eOk;
}
