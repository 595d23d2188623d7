// Annotation entities: DIMENSION (all kinds, drawn through their block), LEADER, MULTILEADER, TOLERANCE, ACAD_TABLE.
#pragma once
#include "kit/db/DbEntity.h"

// One class serves all kinds: kind() tells them apart and blockRecord supplies the drawn geometry.
// When the block gives no extents, getGeomExtents still succeeds with defPoint and textPosition,
// so eOk does not prove that the block exists.
class OdDbDimension : public OdDbEntity {
public:
  const char* isA() const override { return "AcDbDimension"; }
  // Hands out the pointer itself, so recordName must point to text that outlives the entity, such
  // as a literal.
  const char* dxfName() const override { return recordName; }
  OdDbEntityPtr cloneEntity() const override { return cloneAs<OdDbDimension>(); }
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kDimension; }
  // ARC_DIMENSION and LARGE_RADIAL_DIMENSION are dimensions with a record name of their own.
  const char* recordName = "DIMENSION";
  enum Kind { kRotated = 0, kAligned = 1, kAngular2Line = 2, kDiametric = 3, kRadial = 4, kAngular3Point = 5, kOrdinate = 6, kArc = 8, kRadialLarge = 9 };
  OdDbObjectId blockRecord;  // the anonymous block that draws it
  OdDbObjectId dimStyle;
  OdDbNormal normal;
  int dimType = 0;           // code 70 as stored (kind in the low bits, flags above)
  int attachment = 5;
  // A stored 161 (0xA1) gives 1, kAligned, with 0xA0 left as flags. The mask also lets through 7
  // and 10 to 15, which Kind does not name, so a switch needs a default.
  int kind() const { return dimType & 0x0F; }
  OdGePoint3d defPoint;      // 10
  OdGePoint3d textPosition;  // 11
  OdGePoint3d insertPoint;   // 12
  OdGePoint3d defPoint2, defPoint3, defPoint4, defPoint5;  // 13, 14, 15, 16
  double leaderLength = 0;   // 40
  double measurement = 0;    // 42
  double textRotation = 0, horizontalRotation = 0, obliqueAngle = 0, rotation = 0;  // 53, 51, 52, 50 (radians)
  OdString text;             // user text; "<>" stands for the measurement

  OdGeMatrix3d blockTransform() const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
  // Returns eKeyNotFound without the block, where getGeomExtents falls back on points.
  OdResult explode(OdRxObjectPtrArray& pieces) const override;
};

class OdDbLeader : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbLeader, "AcDbLeader", "LEADER")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kLeader; }
  // When empty there is nothing to measure, and getGeomExtents returns eInvalidExtents.
  std::vector<OdGePoint3d> vertices;
  bool hasArrowHead = true;
  int pathType = 0;  // 0 straight, 1 spline
  int annotationType = 3;
  OdDbObjectId dimStyle, annotation;
  double textHeight = 0, textWidth = 0;
  OdDbNormal normal;
  OdGeVector3d horizontalDirection{1, 0, 0};
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

class OdDbMLeader : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbMLeader, "AcDbMLeader", "MULTILEADER")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kMLeader; }
  struct LeaderLine { std::vector<OdGePoint3d> points; };
  // dogleg is a direction only: transformBy normalises it and scales doglegLength instead. landing
  // counts in the extents even when lines is empty.
  struct Leader { OdGePoint3d landing; OdGeVector3d dogleg{1, 0, 0}; double doglegLength = 0; std::vector<LeaderLine> lines; };
  std::vector<Leader> leaders;
  // Decides which anchor joins the leader points in the extents: textLocation for 2 if text is not
  // empty, blockPosition for 1, neither for other values.
  int contentType = 2;  // 1 block, 2 mtext
  OdString text;
  OdGePoint3d textLocation;
  OdGeVector3d textDirection{1, 0, 0};
  double textHeight = 0, textWidth = 0;
  OdDbObjectId textStyle, style, blockContent, arrowHead;
  OdGePoint3d blockPosition;
  OdGeVector3d blockScale{1, 1, 1};
  double blockRotation = 0;
  double arrowSize = 0;
  OdCmColor lineColor, textColor;
  OdDbNormal normal;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

class OdDbFcf : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbFcf, "AcDbFcf", "TOLERANCE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kFcf; }
  OdString text;
  OdGePoint3d location;
  OdGeVector3d direction{1, 0, 0};
  OdDbNormal normal;
  OdDbObjectId dimStyle;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

// ACAD_TABLE: drawn through its anonymous block like a block reference; cell texts kept in row order.
class OdDbTable : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbTable, "AcDbTable", "ACAD_TABLE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kTable; }
  OdDbObjectId blockRecord, tableStyle;
  OdGePoint3d position;
  OdGeVector3d direction{1, 0, 0};
  OdDbNormal normal;
  int rows = 0, columns = 0;
  std::vector<double> rowHeights, columnWidths;
  // Row 2, column 1 of a table with 4 columns is at index 2 * 4 + 1 = 9, counting from 0. Nothing
  // here ties the size to rows * columns, so check it before indexing.
  std::vector<OdString> cellTexts;
  // Places a block drawn about its own origin; getGeomExtents and explode read the block as world
  // coordinates and do not apply this.
  OdGeMatrix3d blockTransform() const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult explode(OdRxObjectPtrArray& pieces) const override;
};
