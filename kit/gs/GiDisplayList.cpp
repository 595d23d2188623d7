#include "kit/gs/GiDisplayList.h"
#include <algorithm>
#include <cmath>

int odgiArcSegments(double sweep, double radiusPx) {
  constexpr double kPi = 3.14159265358979323846;
  // The chord of a step dt sits r (1 - cos(dt / 2)) inside the curve.
  double perTurn = radiusPx > 0.02 ? kPi / std::acos(std::max(-1.0, 1 - 0.02 / radiusPx)) : 8;
  if (!std::isfinite(perTurn)) perTurn = 1024;
  perTurn = std::min(1024.0, std::max(8.0, std::ceil(perTurn)));
  // Curves large on the screen keep at least the 128 steps a turn they were always drawn with.
  if (radiusPx >= 16) perTurn = std::max(perTurn, 128.0);
  double n = std::ceil(std::fabs(sweep) / (2 * kPi) * perTurn);
  return int(std::min(4096.0, std::max(1.0, std::isfinite(n) ? n : 1.0)));
}

void odgiAddArcExtents(const OdGiArc& arc, OdGeExtents3d& ext) {
  constexpr double kPi = 3.14159265358979323846;
  if (std::fabs(arc.sweep) >= 2 * kPi) {
    // A whole turn reaches sqrt(x^2 + y^2) either side of the centre in each coordinate.
    const OdGeVector3d r(std::hypot(arc.xAxis.x, arc.yAxis.x), std::hypot(arc.xAxis.y, arc.yAxis.y),
                         std::hypot(arc.xAxis.z, arc.yAxis.z));
    ext.addPoint(arc.center - r);
    ext.addPoint(arc.center + r);
    return;
  }
  auto at = [&](double t) { return arc.center + arc.xAxis * std::cos(t) + arc.yAxis * std::sin(t); };
  ext.addPoint(at(arc.start));
  ext.addPoint(at(arc.start + arc.sweep));
  const double lo = std::min(arc.start, arc.start + arc.sweep), hi = std::max(arc.start, arc.start + arc.sweep);
  const double xs[3] = {arc.xAxis.x, arc.xAxis.y, arc.xAxis.z}, ys[3] = {arc.yAxis.x, arc.yAxis.y, arc.yAxis.z};
  for (int k = 0; k < 3; ++k) {
    if (xs[k] == 0 && ys[k] == 0) continue;
    // x cos t + y sin t is extreme where tan t = y / x, and half a turn on.
    const double t0 = std::atan2(ys[k], xs[k]);
    for (double t : {t0, t0 + kPi}) {
      double u = lo + std::fmod(std::fmod(t - lo, 2 * kPi) + 2 * kPi, 2 * kPi);
      if (u <= hi) ext.addPoint(at(u));
    }
  }
}

OdGiArc OdGiDisplayList::arc(size_t i) const {
  const OdGiArcRecord& r = arcs[i];
  OdGiArc a;
  a.center = r.center;
  a.xAxis = r.xAxis;
  a.yAxis = r.yAxis == OdGiArcRecord::kQuarterTurn ? OdGeVector3d(-r.xAxis.y, r.xAxis.x, 0) : arcAxes[r.yAxis];
  a.start = r.start;
  a.sweep = r.sweep;
  a.segment = r.segment;
  return a;
}

void OdGiDisplayList::addArc(const OdGiArc& a) {
  OdGiArcRecord r;
  r.center = a.center;
  r.xAxis = a.xAxis;
  r.start = a.start;
  r.sweep = a.sweep;
  r.segment = a.segment;
  if (!(a.xAxis.z == 0 && a.yAxis.z == 0 && a.yAxis.x == -a.xAxis.y && a.yAxis.y == a.xAxis.x)) {
    r.yAxis = uint32_t(arcAxes.size());
    arcAxes.push_back(a.yAxis);
  }
  arcs.push_back(r);
}

void OdGiDisplayList::pathPoints(const OdGiPrimitive& p, std::vector<OdGePoint3d>& out, double radiusPx) const {
  out.clear();
  if (p.kind != OdGiPrimitive::kPolyline && p.kind != OdGiPrimitive::kPolygon && p.kind != OdGiPrimitive::kImage) return;
  uint32_t next = p.firstArc();
  const uint32_t arcEnd = next + p.numArcs();
  for (uint32_t i = 0; i < p.numPoints; ++i) {
    out.push_back(points[p.firstPoint + i]);
    if (next != arcEnd && arcs[next].segment == i) {
      const OdGiArc a = arc(next);
      int n = odgiArcSegments(a.sweep, radiusPx);
      for (int k = 1; k < n; ++k) {
        double t = a.start + a.sweep * k / n;
        out.push_back(a.center + a.xAxis * std::cos(t) + a.yAxis * std::sin(t));
      }
      ++next;
    }
  }
}

std::vector<const OdGiPrimitive*> OdGiDisplayList::primitivesOf(OdDbObjectId id) const {
  std::vector<const OdGiPrimitive*> out;
  for (const auto& e : entities)
    if (e.id == id.stub())
      for (uint32_t i = 0; i < e.numPrimitives; ++i) out.push_back(&primitives[e.firstPrimitive + i]);
  return out;
}

size_t OdGiDisplayList::memoryBytes() const {
  size_t n = sizeof(*this) + points.capacity() * sizeof(OdGePoint3d) + loopSizes.capacity() * sizeof(uint32_t) +
             arcs.capacity() * sizeof(OdGiArcRecord) + arcAxes.capacity() * sizeof(OdGeVector3d) +
             texts.capacity() * sizeof(OdGiTextRun) + fonts.capacity() * sizeof(OdGiTextFont) +
             images.capacity() * sizeof(OdGiImageRun) + primitives.capacity() * sizeof(OdGiPrimitive) +
             entities.capacity() * sizeof(OdGiEntityRecord) + layers.capacity() * sizeof(OdDbStub*);
  for (const auto& t : texts) n += t.text.getLength() * sizeof(wchar_t);
  for (const auto& f : fonts) n += f.typeface.getLength() * sizeof(wchar_t);
  for (const auto& i : images) n += i.clip.capacity() * sizeof(OdGePoint3d) + i.sourcePath.getLength() * sizeof(wchar_t);
  return n;
}

void OdGiDisplayList::shrinkToFit() {
  points.shrink_to_fit();
  loopSizes.shrink_to_fit();
  arcs.shrink_to_fit();
  arcAxes.shrink_to_fit();
  texts.shrink_to_fit();
  fonts.shrink_to_fit();
  images.shrink_to_fit();
  primitives.shrink_to_fit();
  entities.shrink_to_fit();
  layers.shrink_to_fit();
}
