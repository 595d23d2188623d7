/*
 * Treats a viewport as an upright rectangle around its centre: transforms move and scale it but
 * leave it untilted.
 */
#include "kit/db/DbViewport.h"

OdResult OdDbViewport::getGeomExtents(OdGeExtents3d& ext) const {
  OdGeVector3d h(width / 2, height / 2, 0);
  ext = OdGeExtents3d(centerPoint - h, centerPoint + h);
  return eOk;
}

OdResult OdDbViewport::transformBy(const OdGeMatrix3d& m) {
  double s = m.scale();
  centerPoint = m * centerPoint; width *= s; height *= s;
  return eOk;
}
