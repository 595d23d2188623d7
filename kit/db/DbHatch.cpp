/*
 * Bounds and transforms a hatch whose 2D points lie in the plane given by its normal and
 * elevation. Both methods lift points into world space through that plane; transformBy then brings
 * them back into the plane of the transformed normal. Spline edge data sits in a block made only
 * when needed.
 */
#include "kit/db/DbHatch.h"
#include "kit/GeHypot.h"
#include "kit/db/GeOcs.h"
#include <cmath>

using namespace odgeom;

bool OdDbHatch::Edge::Spline::isDefault() const {
  // A zero is the default only with its sign: -0 is kept as read.
  auto zero = [](const OdGePoint2d& p) { return p.x == 0 && p.y == 0 && !std::signbit(p.x) && !std::signbit(p.y); };
  return degree == 3 && !rational && !periodic && knots.empty() && weights.empty() && controlPoints.empty() &&
         fitPoints.empty() && zero(startTangent) && zero(endTangent);
}

void OdDbHatch::Edge::setSpline(Spline spline) {
  // An existing block is overwritten even with defaults, or its old values would stay.
  if (m_spline.ifAny() || !spline.isDefault()) m_spline.forWrite() = std::move(spline);
}

OdResult OdDbHatch::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  OdGeMatrix3d m = OdGeMatrix3d::planeToWorld(normal);
  auto add = [&](const OdGePoint2d& p) { ext.addPoint(m * OdGePoint3d(p.x, p.y, elevation)); };
  for (const auto& loop : loops) {
    for (const auto& p : loop.points) add(p);
    for (const auto& e : loop.edges) {
      switch (e.type) {
        case kLine: add(e.start); add(e.end); break;
        case kCircArc: add(OdGePoint2d(e.center.x - e.radius, e.center.y - e.radius)); add(OdGePoint2d(e.center.x + e.radius, e.center.y + e.radius)); break;
        case kEllArc: {
          // The major half-length serves both directions and the ratio is not read: an axis of (3,
          // 4) gives r = 5.
          double r = odGeHypot(e.majorAxis.x, e.majorAxis.y);
          add(OdGePoint2d(e.center.x - r, e.center.y - r)); add(OdGePoint2d(e.center.x + r, e.center.y + r));
          break;
        }
        case kSpline: for (const auto& p : e.spline().controlPoints) add(p); for (const auto& p : e.spline().fitPoints) add(p); break;
      }
    }
  }
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbHatch::transformBy(const OdGeMatrix3d& m) {
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal);
  OdGeVector3d n2 = transformNormal(m, normal);
  double s = m.scale();
  double newElev = elevation;
  auto tp = [&](OdGePoint2d& p) {
    // The old elevation lifts each point, so the member must keep its value until the last point
    // is done; newElev holds the result meanwhile.
    OdGePoint3d o = worldToOcs(n2, m * (toW * OdGePoint3d(p.x, p.y, elevation)));
    p = OdGePoint2d(o.x, o.y);
    newElev = o.z;
  };
  auto tv = [&](OdGePoint2d& v) {
    // A direction takes no elevation; it is projected on the new plane's axes.
    OdGeVector3d w = m * (toW * OdGeVector3d(v.x, v.y, 0));
    OdGeVector3d x = ocsX(n2), y = ocsY(n2);
    v = OdGePoint2d(w.dotProduct(x), w.dotProduct(y));
  };
  OdGeVector3d xdir = m * (toW * OdGeVector3d(1, 0, 0));
  double rot = ocsAngle(n2, xdir);
  for (auto& loop : loops) {
    for (auto& p : loop.points) tp(p);
    for (auto& e : loop.edges) {
      tp(e.start); tp(e.end); tp(e.center); tv(e.majorAxis);
      e.radius *= s;
      // Only circular arcs turn by rot: elliptic angles count from the major axis, which tv has
      // already turned.
      if (e.type == kCircArc || e.type == kEllArc) { e.startAngle += e.type == kCircArc ? rot : 0; e.endAngle += e.type == kCircArc ? rot : 0; }
      // Edges without spline data get no block here.
      if (Edge::Spline* spline = e.splineIfAny()) {
        for (auto& p : spline->controlPoints) tp(p);
        for (auto& p : spline->fitPoints) tp(p);
      }
    }
  }
  for (auto& pl : patternLines) {
    tp(pl.base);
    OdGePoint2d off(pl.offset.x, pl.offset.y);
    tv(off);
    pl.offset = OdGeVector2d(off.x, off.y);
    pl.angle += rot;
    for (auto& d : pl.dashes) d *= s;
  }
  for (auto& p : seedPoints) tp(p);
  patternAngle += rot;
  patternScale *= s;
  elevation = newElev;
  normal = n2;
  return eOk;
}
