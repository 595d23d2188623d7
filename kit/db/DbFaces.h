// Filled and 3D faces: SOLID, TRACE, 3DFACE.
#pragma once
#include "kit/db/DbEntity.h"

class OdDbFaceBase : public OdDbEntity {
public:
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kSolid; }
  OdGePoint3d corners[4];  // SOLID and TRACE: object coordinates of the normal, drawn 0-1-3-2
  OdDbNormal normal;  // with the thickness
  double thickness() const { return normal.thickness(); }
  void setThickness(double t) { normal.setThickness(t); }
  int invisibleEdges = 0;  // 3DFACE: bit per edge
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

class OdDbSolid : public OdDbFaceBase {
public:
  OD_ENTITY_CLASS(OdDbSolid, "AcDbSolid", "SOLID")
};
class OdDbTrace : public OdDbFaceBase {
public:
  OD_ENTITY_CLASS(OdDbTrace, "AcDbTrace", "TRACE")
};
class OdDbFace : public OdDbFaceBase {
public:
  OD_ENTITY_CLASS(OdDbFace, "AcDbFace", "3DFACE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kFace; }
};
