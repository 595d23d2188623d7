// MLINE and its MLINESTYLE: parallel line elements along a path of vertices, with the caps, fill and
// element offsets, colours and linetypes of the style.
#pragma once
#include "kit/CmColor.h"
#include "kit/db/DbEntity.h"
#include "kit/db/DbObject.h"

class OdDbMlineStyle : public OdDbObject {
public:
  const char* isA() const override { return "AcDbMlineStyle"; }
  const char* dxfName() const override { return "MLINESTYLE"; }
  // DXF code 70 bits
  enum Flags { kFillOn = 1, kShowMiters = 2, kStartSquareCap = 16, kStartInnerArcs = 32, kStartRoundCap = 64,
               kEndSquareCap = 256, kEndInnerArcs = 512, kEndRoundCap = 1024 };
  struct Element {
    double offset = 0;
    OdCmColor color;      // by layer, by block, an index or a true colour
    OdDbObjectId linetype;
    OdString linetypeName;  // as DXF names it, resolved once the tables are read
  };
  OdString name, description;
  int flags = 0;
  OdCmColor fillColor;
  double startAngle = 1.5707963267948966, endAngle = 1.5707963267948966;  // caps square to the path
  std::vector<Element> elements;
};

class OdDbMline : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbMline, "AcDbMline", "MLINE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kMline; }
  enum Flags { kHasVertices = 1, kClosed = 2, kSuppressStartCaps = 4, kSuppressEndCaps = 8 };
  struct Vertex {
    OdGePoint3d position;
    OdGeVector3d direction{1, 0, 0};  // of the segment that starts here
    OdGeVector3d miter{0, 1, 0};      // across the elements at this vertex
    // Per element: the distance along the miter to the element, then its dash and gap lengths.
    std::vector<std::vector<double>> elementParams;
  };
  OdDbObjectId style;
  OdString styleName;
  double scale = 1;
  int justification = 0;  // 0 top, 1 zero, 2 bottom
  int flags = kHasVertices;
  OdGePoint3d basePoint;
  OdDbNormal normal;
  std::vector<Vertex> vertices;

  bool isClosed() const { return (flags & kClosed) != 0; }
  // Where element i crosses the miter of vertex v (the vertex itself when the file stores no offset).
  OdGePoint3d elementPoint(size_t v, size_t i) const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};
