#include "kit/gs/GiDisplayList.h"
#include "kit/GeAbs.h"
#include "kit/GeHypot.h"
#include "kit/db/DbEntity.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Steps a turn for a radius of r pixels, the chord of each within a fiftieth of a pixel of the curve.
double stepsPerTurn(double radiusPx) {
  // The chord of a step dt sits r (1 - cos(dt / 2)) inside the curve.
  double perTurn = radiusPx > 0.02 ? kPi / std::acos(std::max(-1.0, 1 - 0.02 / radiusPx)) : 8;
  if (!std::isfinite(perTurn)) perTurn = 1024;
  return std::min(1024.0, std::max(8.0, std::ceil(perTurn)));
}

// The least radius that takes more than n steps a turn, for n from 8 to 127 (to the last bit): a frame asks
// for every curve it draws, and small ones look their steps up here instead of working them out.
struct StepRadii {
  static constexpr int kFirst = 8, kCount = 120;
  double above[kCount];
  StepRadii() {
    for (int i = 0; i < kCount; ++i) {
      double lo = 0.001, hi = 100;  // 8 steps at lo, more than 127 at hi
      while (true) {
        const double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) break;
        (stepsPerTurn(mid) > kFirst + i ? hi : lo) = mid;
      }
      above[i] = hi;
    }
  }
  // Steps a turn for a radius below above[kCount - 1].
  int stepsBelow(double radiusPx) const { return kFirst + int(std::upper_bound(above, above + kCount, radiusPx) - above); }
};
}  // namespace

int odgiArcSegments(double sweep, double radiusPx) {
  static const StepRadii table;
  const double largest = table.above[StepRadii::kCount - 1];
  double perTurn;
  if (!(radiusPx > 0.02)) perTurn = 8;
  else if (radiusPx < largest) perTurn = table.stepsBelow(radiusPx);
  else perTurn = stepsPerTurn(radiusPx);
  // Curves large on the screen keep at least the 128 steps a turn they were always drawn with.
  if (radiusPx >= 16) perTurn = std::max(perTurn, 128.0);
  double n = std::ceil(odGeAbs(sweep) / (2 * kPi) * perTurn);
  return int(std::min(4096.0, std::max(1.0, std::isfinite(n) ? n : 1.0)));
}

namespace {
// The extremes an arc of less than a turn passes, given the parameter directions (c, s) of its start and end (any
// length: only their sides of each other count).
void addArcExtremes(const OdGiArc& arc, double c0, double s0, double c1, double s1, OdGeExtents3d& ext) {
  // Run counter-clockwise from (c0, s0) to (c1, s1) in the curve's parameter plane.
  if (arc.sweep < 0) { std::swap(c0, c1); std::swap(s0, s1); }
  const bool overHalf = odGeAbs(arc.sweep) > kPi;
  // Whether the parameter direction (c, s) lies on the run: between its ends (short runs), or not strictly
  // inside the part left out (runs longer than half a turn).
  auto onRun = [&](double c, double s) {
    if (!overHalf) return c0 * s - s0 * c >= 0 && c * s1 - s * c1 >= 0;
    return !(c1 * s - s1 * c > 0 && c * s0 - s * c0 > 0);
  };
  const double centre[3] = {arc.center.x, arc.center.y, arc.center.z};
  const double xs[3] = {arc.xAxis.x, arc.xAxis.y, arc.xAxis.z}, ys[3] = {arc.yAxis.x, arc.yAxis.y, arc.yAxis.z};
  OdGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  double* los[3] = {&lo.x, &lo.y, &lo.z};
  double* his[3] = {&hi.x, &hi.y, &hi.z};
  for (int k = 0; k < 3; ++k) {
    if (xs[k] == 0 && ys[k] == 0) continue;
    // x cos t + y sin t peaks at +h where (cos t, sin t) = (x, y) / h, and is lowest at -h opposite.
    const double h = odGeHypot(xs[k], ys[k]);
    if (onRun(xs[k], ys[k])) *his[k] = std::max(*his[k], centre[k] + h);
    if (onRun(-xs[k], -ys[k])) *los[k] = std::min(*los[k], centre[k] - h);
  }
  ext.addPoint(lo);
  ext.addPoint(hi);
}

bool fullTurn(const OdGiArc& arc, OdGeExtents3d& ext) {
  if (!(odGeAbs(arc.sweep) >= 2 * kPi)) return false;
  // A whole turn reaches sqrt(x^2 + y^2) either side of the centre in each coordinate.
  const OdGeVector3d r(odGeHypot(arc.xAxis.x, arc.yAxis.x), odGeHypot(arc.xAxis.y, arc.yAxis.y),
                       odGeHypot(arc.xAxis.z, arc.yAxis.z));
  ext.addPoint(arc.center - r);
  ext.addPoint(arc.center + r);
  return true;
}
}  // namespace

void odgiAddArcExtents(const OdGiArc& arc, OdGeExtents3d& ext) {
  if (fullTurn(arc, ext)) return;
  const double c0 = std::cos(arc.start), s0 = std::sin(arc.start);
  const double c1 = std::cos(arc.start + arc.sweep), s1 = std::sin(arc.start + arc.sweep);
  ext.addPoint(arc.center + arc.xAxis * c0 + arc.yAxis * s0);
  ext.addPoint(arc.center + arc.xAxis * c1 + arc.yAxis * s1);
  addArcExtremes(arc, c0, s0, c1, s1, ext);
}

OdGiArc OdGiDisplayList::arc(size_t i) const {
  const OdGiArcRecord& r = arcs[i];
  OdGiArc a;
  const OdGeVector3d heights = r.raised ? arcAxes[r.yAxis + 1] : OdGeVector3d();
  a.center = OdGePoint3d(r.centerX, r.centerY, heights.x);
  a.xAxis = OdGeVector3d(r.xAxisX, r.xAxisY, heights.y);
  a.yAxis = r.yAxis == OdGiArcRecord::kQuarterTurn ? OdGeVector3d(-r.xAxisY, r.xAxisX, 0) : arcAxes[r.yAxis];
  a.start = r.start;
  a.sweep = r.sweep;
  a.segment = r.segment;
  return a;
}

namespace {
bool isPlusZero(double v) {
  double zero = 0;
  return std::memcmp(&v, &zero, sizeof v) == 0;
}
}  // namespace

void OdGiDisplayList::addArc(const OdGiArc& a) {
  OdGiArcRecord r;
  r.centerX = a.center.x;
  r.centerY = a.center.y;
  r.xAxisX = a.xAxis.x;
  r.xAxisY = a.xAxis.y;
  r.start = a.start;
  r.sweep = a.sweep;
  r.segment = a.segment;
  r.raised = !isPlusZero(a.center.z) || !isPlusZero(a.xAxis.z);
  if (r.raised || !(a.xAxis.z == 0 && a.yAxis.z == 0 && a.yAxis.x == -a.xAxis.y && a.yAxis.y == a.xAxis.x)) {
    r.yAxis = uint32_t(arcAxes.size());
    arcAxes.push_back(a.yAxis);
    if (r.raised) arcAxes.emplace_back(a.center.z, a.xAxis.z, 0);
  }
  arcs.push_back(r);
}

OdGiTextRun OdGiDisplayList::text(size_t i) const {
  const OdGiTextRecord& r = texts[i];
  OdGiTextRun t;
  t.text = std::wstring_view(textChars.data() + r.firstChar, r.numChars);
  const OdGeVector3d z = r.raised ? textExtras[r.extra + 1] : OdGeVector3d();
  t.origin = OdGePoint3d(r.originX, r.originY, z.x);
  t.xDir = OdGeVector3d(r.xDirX, r.xDirY, z.y);
  t.yDir = r.extra == OdGiTextRecord::kNone ? OdGeVector3d(0.0 - r.xDirY, r.xDirX, 0) : textExtras[r.extra];
  t.estimatedWidth = r.estimatedWidth;
  t.font = r.font;
  return t;
}

void OdGiDisplayList::addText(const OdGiTextRun& t) {
  OdGiTextRecord r;
  r.firstChar = uint32_t(textChars.size());
  r.numChars = uint32_t(t.text.size());
  r.originX = t.origin.x;
  r.originY = t.origin.y;
  r.xDirX = t.xDir.x;
  r.xDirY = t.xDir.y;
  r.estimatedWidth = t.estimatedWidth;
  r.font = t.font;
  // The record last: a failed allocation leaves at most characters and extras that no run names.
  r.raised = !isPlusZero(t.origin.z) || !isPlusZero(t.xDir.z) || !isPlusZero(t.yDir.z);
  // 0 - y, not -y: a zero comes back +0, as the vectoriser's directions of unturned texts have it.
  const double turnedX = 0.0 - t.xDir.y;
  if (r.raised || std::memcmp(&turnedX, &t.yDir.x, sizeof turnedX) != 0 || std::memcmp(&t.xDir.x, &t.yDir.y, sizeof turnedX) != 0) {
    r.extra = uint32_t(textExtras.size());
    textExtras.push_back(t.yDir);
    if (r.raised) textExtras.emplace_back(t.origin.z, t.xDir.z, 0);
  }
  textChars.insert(textChars.end(), t.text.begin(), t.text.end());
  texts.push_back(r);
}

void OdGiDisplayList::pathPoints(const OdGiPrimitive& p, std::vector<OdGePoint3d>& out, double radiusPx,
                                 const OdGeVector3d& offset) const {
  out.clear();
  if (p.kind != OdGiPrimitive::kPolyline && p.kind != OdGiPrimitive::kPolygon && p.kind != OdGiPrimitive::kImage) return;
  uint32_t next = p.firstArc();
  const uint32_t arcEnd = next + p.numArcs();
  for (uint32_t i = 0; i < p.numPoints; ++i) {
    out.push_back(points[p.firstPoint + i] + offset);
    if (next != arcEnd && arcs[next].segment == i) {
      OdGiArc a = arc(next);
      a.center = a.center + offset;
      int n = odgiArcSegments(a.sweep, radiusPx);
      for (int k = 1; k < n; ++k) {
        double t = a.start + a.sweep * k / n;
        out.push_back(a.center + a.xAxis * std::cos(t) + a.yAxis * std::sin(t));
      }
      ++next;
    }
  }
}

void OdGiDisplayList::addExtents(const OdGiPrimitive& p, OdGeExtents3d& ext, const OdGeVector3d& offset) const {
  switch (p.kind) {
    case OdGiPrimitive::kText: {
      const OdGiTextRun r = text(p.text());
      const OdGePoint3d origin = r.origin + offset;
      ext.addPoint(origin);
      ext.addPoint(origin + r.xDir.normal() * r.estimatedWidth + r.yDir);
      break;
    }
    case OdGiPrimitive::kInstance: {
      const OdGiBlockInstance& in = instances[p.instance()];
      for (uint32_t i = 0; i < in.numPrimitives; ++i) addExtents(blockPrimitives[in.firstPrimitive + i], ext, offset + in.offset);
      break;
    }
    default:
      for (uint32_t i = 0; i < p.numPoints; ++i) ext.addPoint(points[p.firstPoint + i] + offset);
      for (uint32_t i = 0; i < p.numArcs(); ++i) {
        OdGiArc a = arc(p.firstArc() + i);
        a.center = a.center + offset;
        odgiAddArcExtents(a, ext);
      }
  }
}

OdGeExtents3d OdGiDisplayList::extentsOf(size_t i) const {
  const OdGiEntityRecord& rec = entities[i];
  if (rec.flat) return OdGeExtents3d(OdGePoint3d(rec.minX, rec.minY, 0), OdGePoint3d(rec.maxX, rec.maxY, 0));
  auto found = std::lower_bound(solidExtents.begin(), solidExtents.end(), uint32_t(i),
                                [](const std::pair<uint32_t, OdGeExtents3d>& k, uint32_t n) { return k.first < n; });
  return found != solidExtents.end() && found->first == i ? found->second : OdGeExtents3d();
}

uint32_t OdGiDisplayList::outerLayerOf(size_t i) const {
  const OdGiEntityRecord& rec = entities[i];
  if (rec.ownLayer) return styles[primitives[rec.firstPrimitive].style].layer;
  auto found = std::lower_bound(outerLayers.begin(), outerLayers.end(), uint32_t(i),
                                [](const std::pair<uint32_t, uint32_t>& k, uint32_t n) { return k.first < n; });
  return found != outerLayers.end() && found->first == i ? found->second : 0;
}

void OdGiDisplayList::addEntity(OdGiEntityRecord rec, const OdGeExtents3d& extents, uint32_t outerLayer) {
  // Given back to the bit: the plane's zero is +0, anything else (another z, -0, none) is kept whole.
  rec.flat = isPlusZero(extents.minPoint().z) && isPlusZero(extents.maxPoint().z);
  rec.minX = extents.minPoint().x;
  rec.minY = extents.minPoint().y;
  rec.maxX = extents.maxPoint().x;
  rec.maxY = extents.maxPoint().y;
  rec.ownLayer = rec.numPrimitives > 0 && rec.firstPrimitive < primitives.size() &&
                 styles[primitives[rec.firstPrimitive].style].layer == outerLayer;
  const uint32_t index = uint32_t(entities.size());
  entities.push_back(rec);
  // No entity without its extents and its layer.
  try {
    if (!rec.flat) solidExtents.emplace_back(index, extents);
    try {
      if (!rec.ownLayer) outerLayers.emplace_back(index, outerLayer);
    } catch (...) {
      if (!rec.flat) solidExtents.pop_back();
      throw;
    }
  } catch (...) {
    entities.pop_back();
    throw;
  }
}

// Collects pointers into primitives, which stay valid only while that vector is left unchanged.
std::vector<const OdGiPrimitive*> OdGiDisplayList::primitivesOf(OdDbObjectId id) const {
  std::vector<const OdGiPrimitive*> out;
  for (const auto& e : entities)
    if (e.id == id.stub())
      for (uint32_t i = 0; i < e.numPrimitives; ++i) out.push_back(&primitives[e.firstPrimitive + i]);
  return out;
}

const OdDbEntity* OdGiDisplayList::entityOf(const OdGiEntityRecord& rec) {
  return rec.owned ? static_cast<const OdDbEntity*>(rec.id->object.get()) : nullptr;
}

size_t OdGiDisplayList::memoryBytes() const {
  size_t n = sizeof(*this) + points.memoryBytes() + loopSizes.capacity() * sizeof(uint32_t) +
             arcs.capacity() * sizeof(OdGiArcRecord) + arcAxes.capacity() * sizeof(OdGeVector3d) +
             texts.capacity() * sizeof(OdGiTextRecord) + textChars.capacity() * sizeof(wchar_t) +
             textExtras.capacity() * sizeof(OdGeVector3d) + fonts.capacity() * sizeof(OdGiTextFont) +
             images.capacity() * sizeof(OdGiImageRun) + primitives.capacity() * sizeof(OdGiPrimitive) +
             entities.capacity() * sizeof(OdGiEntityRecord) + styles.capacity() * sizeof(OdGiPrimitiveStyle) +
             layers.capacity() * sizeof(OdDbStub*) +
             instances.capacity() * sizeof(OdGiBlockInstance) + blockPrimitives.capacity() * sizeof(OdGiPrimitive) +
             solidExtents.capacity() * sizeof(solidExtents[0]) +
             outerLayers.capacity() * sizeof(outerLayers[0]);
  for (const auto& f : fonts) n += f.typeface.getLength() * sizeof(wchar_t);
  for (const auto& i : images) n += i.clip.capacity() * sizeof(OdGePoint3d) + i.sourcePath.getLength() * sizeof(wchar_t);
  return n;
}

namespace {
// Spare room above an eighth of the contents goes back.
template <class V> void shrinkIfWorthIt(V& v) {
  if (v.capacity() - v.size() > v.size() / 8) v.shrink_to_fit();
}
}  // namespace

void OdGiPointArray::reserve(size_t n) {
  m_xy.reserve(n);
  if (!m_z.empty()) m_z.reserve(n);
}

void OdGiPointArray::append(const OdGePoint3d* p, size_t n) {
  bool raised = false;
  for (size_t i = 0; i < n && !raised; ++i) raised = !isPlusZero(p[i].z);
  if (raised && m_z.empty()) {
    std::vector<double> z;
    z.reserve(std::max(m_xy.capacity(), m_xy.size() + n));
    z.assign(m_xy.size(), 0.0);
    m_z.swap(z);
  }
  const size_t before = m_xy.size();
  try {
    for (size_t i = 0; i < n; ++i) {
      m_xy.push_back(XY{p[i].x, p[i].y});
      if (!m_z.empty() || raised) m_z.push_back(p[i].z);
    }
  } catch (...) {
    resize(before);
    throw;
  }
}

void OdGiPointArray::append(const OdGiPointArray& from, size_t begin, size_t end) {
  if (end <= begin) return;
  bool raised = false;
  for (size_t i = begin; i < end && !from.m_z.empty() && !raised; ++i) raised = !isPlusZero(from.m_z[i]);
  if (raised && m_z.empty()) {
    std::vector<double> z;
    z.reserve(std::max(m_xy.capacity(), m_xy.size() + (end - begin)));
    z.assign(m_xy.size(), 0.0);
    m_z.swap(z);
  }
  const size_t before = m_xy.size();
  try {
    m_xy.insert(m_xy.end(), from.m_xy.begin() + std::ptrdiff_t(begin), from.m_xy.begin() + std::ptrdiff_t(end));
    if (raised) m_z.insert(m_z.end(), from.m_z.begin() + std::ptrdiff_t(begin), from.m_z.begin() + std::ptrdiff_t(end));
    else if (!m_z.empty()) m_z.resize(m_xy.size(), 0.0);
  } catch (...) {
    resize(before);
    throw;
  }
}

void OdGiPointArray::resize(size_t n) {
  if (n < m_xy.size()) m_xy.resize(n);
  if (n < m_z.size()) m_z.resize(n);
}

void OdGiPointArray::shrink_to_fit() {
  m_xy.shrink_to_fit();
  m_z.shrink_to_fit();
}

void OdGiDisplayList::shrinkToFit() {
  shrinkIfWorthIt(points);
  shrinkIfWorthIt(loopSizes);
  shrinkIfWorthIt(arcs);
  shrinkIfWorthIt(arcAxes);
  shrinkIfWorthIt(texts);
  shrinkIfWorthIt(textChars);
  shrinkIfWorthIt(textExtras);
  shrinkIfWorthIt(fonts);
  shrinkIfWorthIt(images);
  shrinkIfWorthIt(primitives);
  shrinkIfWorthIt(entities);
  shrinkIfWorthIt(styles);
  shrinkIfWorthIt(layers);
  shrinkIfWorthIt(instances);
  shrinkIfWorthIt(blockPrimitives);
  shrinkIfWorthIt(solidExtents);
  shrinkIfWorthIt(outerLayers);
}
