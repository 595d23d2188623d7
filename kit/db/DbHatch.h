// HATCH: boundary loops (polyline or edge loops of lines, arcs, ellipses, splines), pattern lines, solid and gradient fills.
#pragma once
#include "kit/db/DbEntity.h"
#include "kit/db/DbOutOfLine.h"

class OdDbHatch : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbHatch, "AcDbHatch", "HATCH")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kHatch; }
  enum LoopFlags { kExternal = 1, kPolyline = 2, kDerived = 4, kTextbox = 8, kOutermost = 16, kNotClosed = 32, kSelfIntersecting = 64, kTextIsland = 128 };
  enum EdgeType { kLine = 1, kCircArc = 2, kEllArc = 3, kSpline = 4 };
  struct Edge {
    EdgeType type = kLine;
    OdGePoint2d start, end;            // line
    OdGePoint2d center;                // arcs
    double radius = 0;                 // circular arc
    OdGePoint2d majorAxis;             // elliptic arc: end point of the major axis relative to the centre
    double ratio = 1;                  // elliptic arc minor/major
    double startAngle = 0, endAngle = 0;  // radians
    bool ccw = true;
    struct Spline {
      int degree = 3;
      bool rational = false, periodic = false;
      std::vector<double> knots, weights;
      std::vector<OdGePoint2d> controlPoints, fitPoints;
      OdGePoint2d startTangent, endTangent;
      bool isDefault() const;
    };
    // A spline's values are kept out of line: most edges are lines and arcs. Setting the defaults where nothing
    // was set takes no block.
    const Spline& spline() const { return m_spline.get(); }
    Spline& splineForWrite() { return m_spline.forWrite(); }
    Spline* splineIfAny() { return m_spline.ifAny(); }
    void setSpline(Spline spline);

  private:
    OdDbOutOfLine<Spline> m_spline;
  };
  struct Loop {
    int flags = 0;
    // Polyline loops
    bool closed = true;
    std::vector<OdGePoint2d> points;
    std::vector<double> bulges;  // empty or one per point
    // Edge loops
    std::vector<Edge> edges;
    OdDbObjectIdArray sourceIds;  // associated boundary objects
    bool isPolyline() const { return (flags & kPolyline) != 0; }
  };
  struct PatternLine {
    double angle = 0;  // radians
    OdGePoint2d base;
    OdGeVector2d offset;
    std::vector<double> dashes;
  };

  OdString patternName;
  int style = 0;        // 0 normal (odd parity), 1 outer, 2 ignore
  int patternType = 1;  // 0 user defined, 1 predefined, 2 custom
  double patternAngle = 0, patternScale = 1;
  double elevation = 0;
  OdDbNormal normal;
  std::vector<Loop> loops;
  std::vector<PatternLine> patternLines;
  std::vector<OdGePoint2d> seedPoints;
  // Gradient fill
  OdString gradientName;
  double gradientAngle = 0, gradientShift = 0, gradientTint = 0;
  std::vector<OdCmColor> gradientColors;
  std::vector<double> gradientValues;
  // The flags together at the end, where they take no padding.
  bool solidFill = false;
  bool associative = false;
  bool patternDouble = false;
  bool gradient = false;
  bool gradientOneColor = false;
  // Solid fill colour of the background (MPolygon-like); unused by most drawings.

  bool isSolidFill() const { return solidFill; }
  int numLoops() const { return int(loops.size()); }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};
