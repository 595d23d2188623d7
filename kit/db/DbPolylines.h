// Polylines: LWPOLYLINE, and POLYLINE with its VERTEX records (2D, 3D, polyface mesh, polygon mesh).
#pragma once
#include "kit/db/DbEntity.h"

class OdDbPolyline : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbPolyline, "AcDbPolyline", "LWPOLYLINE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kPolyline; }
  struct Vertex {
    OdGePoint2d point;
    double startWidth = 0, endWidth = 0;  // negative: the polyline's constant width applies
    double bulge = 0;
  };
  std::vector<Vertex> vertices;
  OdDbNormal normal;  // with the thickness
  bool closed = false;
  bool plinegen = false;
  double constantWidth = 0;
  double elevation = 0;
  double thickness() const { return normal.thickness(); }
  void setThickness(double t) { normal.setThickness(t); }

  unsigned numVerts() const { return unsigned(vertices.size()); }
  bool isClosed() const { return closed; }
  void getPointAt(unsigned i, OdGePoint2d& p) const { if (i < vertices.size()) p = vertices[i].point; }
  void getPointAt(unsigned i, OdGePoint3d& p) const;  // world coordinates
  double getBulgeAt(unsigned i) const { return i < vertices.size() ? vertices[i].bulge : 0; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult explode(OdRxObjectPtrArray& pieces) const override;
};

// One vertex record of a POLYLINE.
class OdDbVertex : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbVertex, "AcDbVertex", "VERTEX")
  enum Flags { kExtraFit = 1, kCurveFitTangent = 2, kSplineFit = 8, kSplineFrame = 16, k3dVertex = 32, kMeshVertex = 64, kFaceRecord = 128 };
  int flags = 0;
  OdGePoint3d position;  // 2D polylines: object coordinates with the polyline's elevation
  double startWidth = 0, endWidth = 0, bulge = 0, tangent = 0;
  int faceIndices[4] = {0, 0, 0, 0};  // polyface face records: 1-based vertex numbers, negative = invisible edge
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

// Sequence end of a POLYLINE or of an INSERT's attributes.
class OdDbSequenceEnd : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbSequenceEnd, "AcDbSequenceEnd", "SEQEND")
  OdResult getGeomExtents(OdGeExtents3d&) const override { return eInvalidExtents; }
};

// POLYLINE: the kind follows from its flags (the kit offers 2D, 3D, polyface and polygon mesh views of it).
class OdDbPolylineBase : public OdDbEntity {
public:
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kPolylineBase; }
  enum Flags { kClosed = 1, kCurveFit = 2, kSplineFit = 4, k3dPolyline = 8, k3dMesh = 16, kMeshClosedN = 32, kPolyface = 64, kPlinegen = 128 };
  int flags = 0;
  int meshM = 0, meshN = 0, smoothM = 0, smoothN = 0, curveType = 0;
  double defaultStartWidth = 0, defaultEndWidth = 0;
  double elevation = 0;  // 2D polylines
  OdDbNormal normal;  // with the thickness
  double thickness() const { return normal.thickness(); }
  void setThickness(double t) { normal.setThickness(t); }
  OdDbObjectIdArray vertexIds;
  OdDbObjectId seqendId;
  // Vertices of a copy that belongs to no database (explode pieces); used when vertexIds is empty.
  std::vector<OdSmartPtr<OdDbVertex>> ownedVertices;

  bool isClosed() const { return (flags & kClosed) != 0; }
  // Vertices that belong to the shape: spline frame control points and polyface face records excluded.
  std::vector<OdSmartPtr<OdDbVertex>> vertices(bool includeFaces = false) const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult explode(OdRxObjectPtrArray& pieces) const override;

protected:
  // Gives a copy its own vertices so that changing it leaves the database untouched.
  OdDbEntityPtr finishClone(OdSmartPtr<OdDbPolylineBase> c) const;
};

#define OD_POLYLINE_CLASS(Cls, Name)                                         \
  OD_ENTITY_NAMES(Name, "POLYLINE")                                          \
  OdDbEntityPtr cloneEntity() const override { return finishClone(odCast<OdDbPolylineBase>(cloneAs<Cls>())); }

class OdDb2dPolyline : public OdDbPolylineBase {
public:
  OD_POLYLINE_CLASS(OdDb2dPolyline, "AcDb2dPolyline")
};
class OdDb3dPolyline : public OdDbPolylineBase {
public:
  OD_POLYLINE_CLASS(OdDb3dPolyline, "AcDb3dPolyline")
};
class OdDbPolyFaceMesh : public OdDbPolylineBase {
public:
  OD_POLYLINE_CLASS(OdDbPolyFaceMesh, "AcDbPolyFaceMesh")
};
class OdDbPolygonMesh : public OdDbPolylineBase {
public:
  OD_POLYLINE_CLASS(OdDbPolygonMesh, "AcDbPolygonMesh")
};
