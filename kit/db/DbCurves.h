// Simple curves and points: LINE, POINT, CIRCLE, ARC, ELLIPSE, XLINE, RAY, SPLINE.
#pragma once
#include "kit/db/DbEntity.h"
#include <cmath>

// Both ends are world points. The normal does not place them; it only gives the direction in which
// the thickness extrudes the line.
class OdDbLine : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbLine, "AcDbLine", "LINE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kLine; }
  OdDbNormal normal;  // with the thickness
  OdGePoint3d start, end;
  double thickness() const { return normal.thickness(); }
  void setThickness(double t) { normal.setThickness(t); }
  OdGePoint3d startPoint() const { return start; }
  OdGePoint3d endPoint() const { return end; }
  void setStartPoint(const OdGePoint3d& p) { start = p; }
  void setEndPoint(const OdGePoint3d& p) { end = p; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

class OdDbPoint : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbPoint, "AcDbPoint", "POINT")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kPoint; }
  OdDbNormal normal;  // with the thickness
  OdGePoint3d position;
  // The x-axis angle for the point display (PDMODE), nearly always 0: kept with the rarely set properties.
  double ecsRotation() const { return rareIfAny() ? rareIfAny()->ecsRotation : 0; }
  void setEcsRotation(double angle) {
    // A zero angle does not create the rare record, but it is written when a record exists: after
    // 0.5, setting 0 must replace the old value. Negative zero is stored too, so that its sign is
    // kept.
    if (angle != 0 || std::signbit(angle) || rareIfAny()) rare().ecsRotation = angle;
  }
  double thickness() const { return normal.thickness(); }
  void setThickness(double t) { normal.setThickness(t); }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

// Centre in world coordinates (DXF gives it in the object coordinate system; the reader converts).
class OdDbCircle : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbCircle, "AcDbCircle", "CIRCLE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kCircle; }
  OdDbNormal normal;  // with the thickness
  OdGePoint3d center;
  // Measured in the plane through center at right angles to normal; transformBy derives it again
  // from a mapped point.
  double radius = 0;
  double thickness() const { return normal.thickness(); }
  void setThickness(double t) { normal.setThickness(t); }
  OdGePoint3d getCenter() const { return center; }
  double getRadius() const { return radius; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

// Angles in radians, counter-clockwise about the normal from the normal's arbitrary x axis.
class OdDbArc : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbArc, "AcDbArc", "ARC")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kArc; }
  OdDbNormal normal;  // with the thickness
  OdGePoint3d center;
  double radius = 0;
  // Stored as given, not normalized; getGeomExtents brings them into one turn itself. They lose
  // their meaning if normal is changed alone, because the x axis they start from is derived from
  // it.
  double startAngle = 0, endAngle = 0;
  double thickness() const { return normal.thickness(); }
  void setThickness(double t) { normal.setThickness(t); }
  OdGePoint3d startPoint() const;
  OdGePoint3d endPoint() const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

// Unlike the circle and the arc, its start direction is stored as majorAxis instead of being
// derived from the normal, so the normal only decides on which side the minor axis lies.
class OdDbEllipse : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbEllipse, "AcDbEllipse", "ELLIPSE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kEllipse; }
  OdDbNormal normal;
  OdGePoint3d center;
  OdGeVector3d majorAxis{1, 0, 0};  // world coordinates, length = major radius
  // Minor radius over major radius. The minor axis is not stored but computed as normal x
  // majorAxis * radiusRatio: normal (0, 0, 1), majorAxis (4, 0, 0) and ratio 0.5 give (0, 2, 0).
  double radiusRatio = 1;
  // Parameters of pointAtParam, not angles seen from the centre: with radii 4 and 2, parameter
  // pi/4 gives the offset (2.83, 1.41), which lies at about 26.6 degrees.
  double startParam = 0, endParam = 2 * M_PI;
  OdGePoint3d pointAtParam(double t) const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

// A line without ends through basePoint, running both ways along direction.
class OdDbXline : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbXline, "AcDbXline", "XLINE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kXline; }
  OdGePoint3d basePoint;
  OdGeVector3d direction{1, 0, 0};
  // An endless line has no box. Callers that add up extents test for eOk and so leave it out.
  OdResult getGeomExtents(OdGeExtents3d&) const override { return eInvalidExtents; }
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

// A half-line that starts at basePoint and runs along direction, which transformBy brings back to
// unit length.
class OdDbRay : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbRay, "AcDbRay", "RAY")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kRay; }
  OdGePoint3d basePoint;
  OdGeVector3d direction{1, 0, 0};
  OdResult getGeomExtents(OdGeExtents3d&) const override { return eInvalidExtents; }
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

// A curve given by control points with knots, by fit points, or by both; transformBy maps both
// sets so that they stay in step.
class OdDbSpline : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbSpline, "AcDbSpline", "SPLINE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kSpline; }
  // Bits to be combined: a closed, periodic, planar spline has flags 1 + 2 + 8 = 11.
  enum Flags { kClosed = 1, kPeriodic = 2, kRational = 4, kPlanar = 8, kLinear = 16 };
  int flags = 0;
  int degree = 3;
  OdDbNormal normal;
  // Normally controlPoints.size() + degree + 1 values in non-decreasing order: 4 control points of
  // degree 3 go with 8 knots.
  std::vector<double> knots;
  std::vector<OdGePoint3d> controlPoints;
  std::vector<double> weights;  // empty, or one per control point
  std::vector<OdGePoint3d> fitPoints;
  // Mapped as vectors without normalizing, so a scale changes their length too.
  OdGeVector3d startTangent, endTangent;
  double knotTolerance = 1e-10, controlTolerance = 1e-10, fitTolerance = 1e-10;
  // Weights alone make the spline rational, even when the flag is not set.
  bool isRational() const { return (flags & kRational) != 0 || !weights.empty(); }
  bool isClosed() const { return (flags & kClosed) != 0; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};
