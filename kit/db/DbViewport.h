// VIEWPORT entity: a window of a paper-space layout onto model space.
#pragma once
#include "kit/db/DbEntity.h"

class OdDbViewport : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbViewport, "AcDbViewport", "VIEWPORT")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kViewport; }
  OdGePoint3d centerPoint;  // paper space
  double width = 0, height = 0;
  int number = 0;           // 1: the layout's own paper-space view
  int status = 0;
  OdGePoint2d viewCenter;   // model space view centre (display coordinates)
  OdGePoint3d viewTarget;
  OdGeVector3d viewDirection = OdGeVector3d::kZAxis;
  double viewHeight = 0;    // model-space height shown
  double twistAngle = 0, lensLength = 50, frontClip = 0, backClip = 0;
  double snapAngle = 0;
  int statusFlags = 0;      // code 90
  bool locked = false, on = true;
  OdDbObjectIdArray frozenLayers;
  OdDbObjectId clipBoundary;  // a non-rectangular clip entity
  double customScale() const { return viewHeight != 0 ? height / viewHeight : 1; }
  // R13/R14 files (and R12 DXF) keep the model view of a viewport in its extended data ("ACAD", "MVIEW"):
  // takes target, direction, twist, height, centre, lens, clip planes, view mode and frozen layers from
  // there. False (and nothing changed) when the viewport has no such data.
  bool readExtendedViewData();
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};
