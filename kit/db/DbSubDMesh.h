// MESH: a subdivision mesh stored as its level-0 control mesh (vertices and faces) with the number of
// smoothing levels to show.
#pragma once
#include "kit/db/DbEntity.h"

class OdDbSubDMesh : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbSubDMesh, "AcDbSubDMesh", "MESH")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kSubDMesh; }
  int subdivisionLevel = 0;
  std::vector<OdGePoint3d> vertices;
  // Faces one after another, each as its vertex count and then that many vertex indices.
  std::vector<int32_t> faceList;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};
