// Entities kept without a geometric model: REGION, 3DSOLID, BODY, SURFACE kinds, OLE2FRAME, MLINE and
// every unknown type. They keep their record name, handle, layer, proxy graphics and, for modeller
// data, the stored text.
#pragma once
#include "kit/db/DbEntity.h"

class OdDbOpaqueEntity : public OdDbEntity {
public:
  explicit OdDbOpaqueEntity(std::string dxfName) : m_dxfName(std::move(dxfName)) {}
  const char* isA() const override { return "AcDbProxyEntity"; }
  const char* dxfName() const override { return m_dxfName.c_str(); }
  OdDbEntityPtr cloneEntity() const override { return cloneAs<OdDbOpaqueEntity>(); }
  // Modeller data (codes 1 and 3 of REGION/3DSOLID/BODY) joined by newlines; may be empty.
  std::string modelerData;
  // Points met in the record (codes 10-18), used for a coarse extent.
  std::vector<OdGePoint3d> points;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;

private:
  std::string m_dxfName;
};

class OdDbOle2Frame : public OdDbOpaqueEntity {
public:
  OdDbOle2Frame() : OdDbOpaqueEntity("OLE2FRAME") {}
  const char* isA() const override { return "AcDbOle2Frame"; }
  OdDbEntityPtr cloneEntity() const override { return cloneAs<OdDbOle2Frame>(); }
  OdGePoint3d upperLeft, lowerRight;
  int oleVersion = 2;
  std::string data;  // the OLE object bytes
};
