#include "kit/gs/GsView.h"
#include "kit/gs/GsDevice.h"
#include <algorithm>
#include <cmath>

void OdGsView::setPaperViewport(OdGsView* parent, const OdGePoint3d& center, double width, double height) {
  m_parent = parent;
  m_paperCenter = center;
  m_paperWidth = width;
  m_paperHeight = height;
}

void OdGsView::screenRect(double& left, double& top, double& right, double& bottom) const {
  if (m_parent) {
    OdGeMatrix3d m = m_parent->worldToDeviceMatrix();
    left = top = 1e300;
    right = bottom = -1e300;
    for (int i = 0; i < 4; ++i) {
      OdGePoint3d p = m * (m_paperCenter + OdGeVector3d((i & 1 ? 0.5 : -0.5) * m_paperWidth, (i & 2 ? 0.5 : -0.5) * m_paperHeight, 0));
      left = std::min(left, p.x); right = std::max(right, p.x);
      top = std::min(top, p.y); bottom = std::max(bottom, p.y);
    }
    return;
  }
  OdGsDCRect r;
  if (m_device) r = m_device->outputRect();
  double x0 = std::min(r.m_min.x, r.m_max.x), x1 = std::max(r.m_min.x, r.m_max.x);
  double y0 = std::min(r.m_min.y, r.m_max.y), y1 = std::max(r.m_min.y, r.m_max.y);
  left = x0 + m_ll.x * (x1 - x0);
  right = x0 + m_ur.x * (x1 - x0);
  bottom = y1 - m_ll.y * (y1 - y0);
  top = y1 - m_ur.y * (y1 - y0);
}

void OdGsView::getViewport(OdGsDCRect& rect) const {
  double l, t, r, b;
  screenRect(l, t, r, b);
  auto rnd = [](double v) { return long(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); };
  rect = OdGsDCRect(OdGsDCPoint(rnd(l), rnd(b)), OdGsDCPoint(rnd(r), rnd(t)));
}

void OdGsView::setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector, double fieldWidth,
                       double fieldHeight, Projection) {
  m_position = position;
  m_target = target;
  if ((m_position - m_target).isZeroLength()) m_position = m_target + OdGeVector3d::kZAxis;
  m_up = upVector.isZeroLength() ? OdGeVector3d::kYAxis : upVector.normal();
  m_fieldWidth = std::isfinite(fieldWidth) && fieldWidth > 0 ? fieldWidth : 1;
  m_fieldHeight = std::isfinite(fieldHeight) && fieldHeight > 0 ? fieldHeight : 1;
}

OdGeMatrix3d OdGsView::viewingMatrix() const {
  OdGeVector3d z = (m_position - m_target).normal();
  OdGeVector3d x = m_up.crossProduct(z);
  if (x.isZeroLength()) x = OdGeMatrix3d::arbitraryXAxis(z);
  x.normalize();
  OdGeVector3d y = z.crossProduct(x).normal();
  OdGeMatrix3d r;
  const OdGeVector3d axes[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    r.entry[i][0] = axes[i].x; r.entry[i][1] = axes[i].y; r.entry[i][2] = axes[i].z;
    r.entry[i][3] = -axes[i].dotProduct(m_target.asVector());
  }
  return r;
}

void OdGsView::effectiveField(double& fw, double& fh) const {
  double l, t, r, b;
  screenRect(l, t, r, b);
  double w = r - l, h = b - t;
  fw = m_fieldWidth;
  fh = m_fieldHeight;
  if (w > 0 && h > 0) {
    double aspect = w / h;
    if (fw / fh < aspect) fw = fh * aspect;  // the whole field stays visible: widen or heighten it
    else fh = fw / aspect;
  }
}

OdGeMatrix3d OdGsView::projectionMatrix() const {
  double fw, fh;
  effectiveField(fw, fh);
  return OdGeMatrix3d::scaling(2 / fw, 2 / fh, 1);
}

OdGeMatrix3d OdGsView::screenMatrix() const {
  double l, t, r, b;
  screenRect(l, t, r, b);
  OdGeMatrix3d m;
  m.entry[0][0] = (r - l) / 2; m.entry[0][3] = (l + r) / 2;
  m.entry[1][1] = -(b - t) / 2; m.entry[1][3] = (t + b) / 2;
  return m;
}

void OdGsView::zoom(double factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  m_fieldWidth /= factor;
  m_fieldHeight /= factor;
}

void OdGsView::dolly(const OdGeVector3d& v) {
  OdGeMatrix3d inv = viewingMatrix().inverse();
  OdGeVector3d w = inv * v;
  if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) return;
  m_position = m_position + w;
  m_target = m_target + w;
}

void OdGsView::roll(double angle) {
  if (!std::isfinite(angle)) return;
  OdGeVector3d z = (m_position - m_target).normal();
  m_up = (OdGeMatrix3d::rotation(angle, z) * m_up).normal();
}

namespace {
bool segmentHitsBox(OdGePoint2d a, OdGePoint2d b, double x0, double y0, double x1, double y1) {
  // Liang-Barsky clip of the segment against the box
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) { if (q[i] < 0) return false; continue; }
    double r = q[i] / p[i];
    if (p[i] < 0) { if (r > t1) return false; t0 = std::max(t0, r); }
    else { if (r < t0) return false; t1 = std::min(t1, r); }
  }
  return true;
}
}  // namespace

void OdGsView::select(const OdGsDCPoint* points, int numPoints, OdGsSelectionReactor* reactor, SelectionMode mode) {
  if (!reactor || !points || numPoints < 1 || !m_device) return;
  double x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
  for (int i = 1; i < numPoints; ++i) {
    x0 = std::min(x0, double(points[i].x)); x1 = std::max(x1, double(points[i].x));
    y0 = std::min(y0, double(points[i].y)); y1 = std::max(y1, double(points[i].y));
  }
  const OdGiDisplayList* list = m_device->displayListOf(this);
  if (!list) return;
  OdGeMatrix3d m = worldToDeviceMatrix();
  auto layers = m_device->layerStates();
  for (const auto& rec : list->entities) {
    bool inside = true, touches = false, any = false;
    for (uint32_t k = 0; k < rec.numPrimitives; ++k) {
      const OdGiPrimitive& p = list->primitives[rec.firstPrimitive + k];
      if (!m_device->isVisible(p, *this, layers)) continue;
      std::vector<OdGePoint2d> dp;
      if (p.kind == OdGiPrimitive::kText) {
        const auto& t = list->texts[p.text];
        OdGePoint3d o = t.origin, e = t.origin + t.xDir.normal() * t.estimatedWidth;
        for (const OdGePoint3d& w : {o, e, e + t.yDir, o + t.yDir}) dp.push_back((m * w).convert2d());
        dp.push_back(dp.front());
      } else {
        for (uint32_t i = 0; i < p.numPoints; ++i) dp.push_back((m * list->points[p.firstPoint + i]).convert2d());
        if (p.closed || p.kind == OdGiPrimitive::kPolygon) dp.push_back(dp.front());
      }
      any = true;
      for (const auto& q : dp) if (q.x < x0 || q.x > x1 || q.y < y0 || q.y > y1) inside = false;
      if (!touches) {
        if (dp.size() == 1) touches = dp[0].x >= x0 && dp[0].x <= x1 && dp[0].y >= y0 && dp[0].y <= y1;
        for (size_t i = 1; i < dp.size() && !touches; ++i) touches = segmentHitsBox(dp[i - 1], dp[i], x0, y0, x1, y1);
      }
    }
    if (!any) continue;
    bool hit = mode == kWindow ? inside : (touches || inside);
    if (hit && !reactor->selected(OdDbObjectId(rec.id), this)) return;
  }
}
