/*
 * Measures and transforms the simple curves. Each getGeomExtents resets the box it is given and
 * fills it from defining or sampled points, and each transformBy changes the entity in place.
 * Shapes that store a radius, angles or a ratio are carried over by mapping points or axes and
 * deriving the numbers again, so the old values must be read before they are overwritten.
 */
#include "kit/db/DbCurves.h"
#include "kit/db/GeOcs.h"

using namespace odgeom;

OdResult OdDbLine::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  ext.addPoint(start).addPoint(end);
  if (thickness() != 0) { OdGeVector3d t = normal.normal() * thickness(); ext.addPoint(start + t).addPoint(end + t); }
  return eOk;
}
OdResult OdDbLine::transformBy(const OdGeMatrix3d& m) {
  start = m * start; end = m * end; normal = transformNormal(m, normal);
  return eOk;
}

OdResult OdDbPoint::getGeomExtents(OdGeExtents3d& ext) const { ext = OdGeExtents3d(); ext.addPoint(position); return eOk; }
OdResult OdDbPoint::transformBy(const OdGeMatrix3d& m) { position = m * position; normal = transformNormal(m, normal); return eOk; }

OdResult OdDbCircle::getGeomExtents(OdGeExtents3d& ext) const {
  // A circle reaches radius * sqrt(1 - n²) along an axis, where n is the unit normal's component
  // on it: radius 5 and normal (0.6, 0, 0.8) give half sizes 4, 5 and 3. The max keeps rounding
  // from putting a negative number under the root.
  OdGeVector3d n = normal.normal();
  OdGeVector3d d(radius * std::sqrt(std::max(0.0, 1 - n.x * n.x)), radius * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                 radius * std::sqrt(std::max(0.0, 1 - n.z * n.z)));
  ext = OdGeExtents3d(center - d, center + d);
  return eOk;
}
OdResult OdDbCircle::transformBy(const OdGeMatrix3d& m) {
  // Taken before center and normal change; its distance from the new centre is the new radius, so
  // radius 3 under a uniform scale of 2 becomes 6.
  OdGePoint3d onCircle = center + ocsX(normal) * radius;
  center = m * center;
  radius = center.distanceTo(m * onCircle);
  normal = transformNormal(m, normal);
  return eOk;
}

OdGePoint3d OdDbArc::startPoint() const {
  return center + ocsX(normal) * (radius * std::cos(startAngle)) + ocsY(normal) * (radius * std::sin(startAngle));
}
OdGePoint3d OdDbArc::endPoint() const {
  return center + ocsX(normal) * (radius * std::cos(endAngle)) + ocsY(normal) * (radius * std::sin(endAngle));
}
OdResult OdDbArc::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  OdGeVector3d x = ocsX(normal), y = ocsY(normal);
  double s = normalizeAngle(startAngle), e = normalizeAngle(endAngle);
  // An end below the start means the arc crosses angle zero: 300 to 60 degrees is measured as 300
  // to 420.
  if (e < s) e += 2 * M_PI;
  auto at = [&](double a) { return center + x * (radius * std::cos(a)) + y * (radius * std::sin(a)); };
  ext.addPoint(at(s)).addPoint(at(e));
  // Adds the quarter-turn points strictly before the end. For 300 to 420 degrees k starts at 4,
  // adds 360 and stops at 450.
  for (int k = int(std::ceil(s / (M_PI / 2))); k * (M_PI / 2) < e && k < int(std::ceil(s / (M_PI / 2))) + 5; ++k) ext.addPoint(at(k * M_PI / 2));
  return eOk;
}
OdResult OdDbArc::transformBy(const OdGeMatrix3d& m) {
  OdGePoint3d sp = m * startPoint(), ep = m * endPoint();
  OdGePoint3d onArc = center + ocsX(normal) * radius;
  center = m * center;
  radius = center.distanceTo(m * onArc);
  normal = transformNormal(m, normal);
  // Both angles are measured again because the new normal brings its own x axis; sp and ep were
  // mapped before any field changed.
  startAngle = ocsAngle(normal, sp - center);
  endAngle = ocsAngle(normal, ep - center);
  return eOk;
}

OdGePoint3d OdDbEllipse::pointAtParam(double t) const {
  OdGeVector3d minor = normal.normal().crossProduct(majorAxis) * radiusRatio;
  return center + majorAxis * std::cos(t) + minor * std::sin(t);
}
OdResult OdDbEllipse::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  double s = normalizeAngle(startParam), e = normalizeAngle(endParam);
  // Equal parameters mean the whole ellipse here, hence <= where the arc has <.
  if (e <= s) e += 2 * M_PI;
  const int n = 64;
  // 65 samples, both ends included; a full ellipse from 0 meets its axis ends at i = 0, 16, 32 and
  // 48.
  for (int i = 0; i <= n; ++i) ext.addPoint(pointAtParam(s + (e - s) * i / n));
  return eOk;
}
OdResult OdDbEllipse::transformBy(const OdGeMatrix3d& m) {
  OdGeVector3d minor = normal.normal().crossProduct(majorAxis) * radiusRatio;
  OdGeVector3d maj = m * majorAxis, min = m * minor;
  center = m * center;
  majorAxis = maj;
  double ml = maj.length();
  radiusRatio = ml > 0 ? min.length() / ml : 1;
  // The normal comes from the mapped axes, so the minor axis stays on its side and the parameters
  // need no change, even under a mirror. Collapsed axes leave the old normal in place.
  OdGeVector3d n = maj.crossProduct(min);
  if (!n.isZeroLength()) normal = n.normal();
  return eOk;
}

OdResult OdDbXline::transformBy(const OdGeMatrix3d& m) { basePoint = m * basePoint; direction = (m * direction).normal(); return eOk; }
OdResult OdDbRay::transformBy(const OdGeMatrix3d& m) { basePoint = m * basePoint; direction = (m * direction).normal(); return eOk; }

OdResult OdDbSpline::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const auto& p : controlPoints) ext.addPoint(p);  // the curve lies inside its control polygon's hull
  // Fit points count only when there are no control points; with neither, the result is
  // eInvalidExtents.
  if (controlPoints.empty()) for (const auto& p : fitPoints) ext.addPoint(p);
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}
OdResult OdDbSpline::transformBy(const OdGeMatrix3d& m) {
  // Knots and weights stay as they are, since an affine map of the control points maps the whole
  // curve.
  for (auto& p : controlPoints) p = m * p;
  for (auto& p : fitPoints) p = m * p;
  startTangent = m * startTangent;
  endTangent = m * endTangent;
  normal = transformNormal(m, normal);
  return eOk;
}
