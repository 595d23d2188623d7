// Infinite 2D line through a point along a direction.
#pragma once
#include "kit/GeAbs.h"
#include "kit/GePoint2d.h"

// Answers distance, parallelism, intersection and projection for a line held as a base point and a
// direction of any length. The stored direction is not normalised, so each formula divides by its
// length or squared length, and each handles a zero direction itself.
class OdGeLine2d {
public:
  OdGeLine2d() : m_dir(1, 0) {}
  OdGeLine2d(const OdGePoint2d& p, const OdGeVector2d& dir) : m_pt(p), m_dir(dir) {}
  OdGeLine2d(const OdGePoint2d& p1, const OdGePoint2d& p2) : m_pt(p1), m_dir(p2 - p1) {}
  void set(const OdGePoint2d& p, const OdGeVector2d& dir) { m_pt = p; m_dir = dir; }
  OdGePoint2d pointOnLine() const { return m_pt; }
  OdGeVector2d direction() const { return m_dir.normal(); }
  // Perpendicular distance; the distance to the base point when the direction is zero.
  double distanceTo(const OdGePoint2d& p, const OdGeTol& = odGeTol()) const {
    double l = m_dir.length();
    if (l == 0) return p.distanceTo(m_pt);
    // Parallelogram area over base: direction (2, 0) and offset (1, 3) give 6 / 2 = 3.
    return odGeAbs(m_dir.crossProduct(p - m_pt)) / l;
  }
  bool isParallelTo(const OdGeLine2d& o, const OdGeTol& t = odGeTol()) const {
    // A zero direction stays zero when normalised, so it counts as parallel to everything.
    return odGeAbs(direction().crossProduct(o.direction())) <= t.equalVector;
  }
  // False for parallel (or degenerate) lines.
  bool intersectWith(const OdGeLine2d& o, OdGePoint2d& result, const OdGeTol& t = odGeTol()) const {
    double d = m_dir.crossProduct(o.m_dir);
    double scale = m_dir.length() * o.m_dir.length();
    // The tolerance is scaled by both lengths, so it bounds the sine of the angle; result stays
    // untouched on false.
    if (scale == 0 || odGeAbs(d) <= t.equalVector * scale) return false;
    double s = (o.m_pt - m_pt).crossProduct(o.m_dir) / d;
    result = m_pt + m_dir * s;
    return true;
  }
  OdGePoint2d closestPointTo(const OdGePoint2d& p) const {
    double l2 = m_dir.dotProduct(m_dir);
    if (l2 == 0) return m_pt;
    return m_pt + m_dir * ((p - m_pt).dotProduct(m_dir) / l2);
  }

private:
  OdGePoint2d m_pt;
  OdGeVector2d m_dir;
};
