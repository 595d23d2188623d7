/*
 * Turns a camera into pixel coordinates and uses them both to pick entities and to draw them. The
 * camera setters keep position, target, up vector and field size, and the matrix methods work
 * afresh from these and from screenRect on each call, so a resized device or a moved parent
 * viewport takes effect at once. Picking and drawing walk the device's display list in the same
 * way: entity records, their primitives, and the shared primitives of block instances moved by an
 * offset. odgsDrawViews brackets a frame on the render target and draws the views in index order,
 * later ones over earlier ones.
 */
#include "kit/gs/GsView.h"
#include "kit/gs/GsDevice.h"
#include "kit/GeAbs.h"
#include "kit/HostAppServices.h"
#include "kit/db/DbRaster.h"
#include <algorithm>
#include <cmath>

// The parent is kept as a plain pointer that screenRect follows, so it must outlive this setting.
// A null parent puts the view back on its fractions of the device's output rectangle.
void OdGsView::setPaperViewport(OdGsView* parent, const OdGePoint3d& center, double width, double height) {
  m_parent = parent;
  m_paperCenter = center;
  m_paperWidth = width;
  m_paperHeight = height;
}

// Gives the view's edges in unrounded pixels, y running down. With an output rectangle of 800 by
// 600 at the origin, m_ll (0, 0) and m_ur (0.5, 0.5) give left 0, right 400, bottom 600 and top
// 300: the lower left quarter.
void OdGsView::screenRect(double& left, double& top, double& right, double& bottom) const {
  if (m_parent) {
    OdGeMatrix3d m = m_parent->worldToDeviceMatrix();
    left = top = 1e300;
    right = bottom = -1e300;
    // Bit 0 of i picks the side in x and bit 1 the side in y, so i = 1 is the corner at (+, -).
    // Taking the extremes of the four corners gives an upright box even where the parent view is
    // rolled.
    for (int i = 0; i < 4; ++i) {
      OdGePoint3d p = m * (m_paperCenter + OdGeVector3d((i & 1 ? 0.5 : -0.5) * m_paperWidth, (i & 2 ? 0.5 : -0.5) * m_paperHeight, 0));
      left = std::min(left, p.x); right = std::max(right, p.x);
      top = std::min(top, p.y); bottom = std::max(bottom, p.y);
    }
    return;
  }
  // Without a device the rectangle stays zero, so the edges come out as 0 and effectiveField
  // leaves the field as it is.
  OdGsDCRect r;
  if (m_device) r = m_device->outputRect();
  // The corners are sorted because m_min holds the bottom, which is the larger y on a device whose
  // y runs down.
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
  // Halves round away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
  auto rnd = [](double v) { return long(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); };
  rect = OdGsDCRect(OdGsDCPoint(rnd(l), rnd(b)), OdGsDCPoint(rnd(r), rnd(t)));
}

void OdGsView::setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector, double fieldWidth,
                       double fieldHeight, Projection) {
  m_position = position;
  m_target = target;
  // Equal points would leave viewingMatrix without a viewing direction, so the camera then looks
  // down the Z axis at the target.
  if ((m_position - m_target).isZeroLength()) m_position = m_target + OdGeVector3d::kZAxis;
  m_up = upVector.isZeroLength() ? OdGeVector3d::kYAxis : upVector.normal();
  // effectiveField and projectionMatrix divide by the field, so zero, negative, infinite and NaN
  // sizes are replaced by 1.
  m_fieldWidth = std::isfinite(fieldWidth) && fieldWidth > 0 ? fieldWidth : 1;
  m_fieldHeight = std::isfinite(fieldHeight) && fieldHeight > 0 ? fieldHeight : 1;
}

// Builds the map from world to eye axes, with the target at the origin, x to the right, y up and z
// towards the viewer. The axes form the rows of the matrix, which makes each result coordinate a
// dot product with one axis.
OdGeMatrix3d OdGsView::viewingMatrix() const {
  OdGeVector3d z = (m_position - m_target).normal();
  OdGeVector3d x = m_up.crossProduct(z);
  // An up vector parallel to the viewing direction gives a zero cross product; an axis derived
  // from z alone then stands in.
  if (x.isZeroLength()) x = OdGeMatrix3d::arbitraryXAxis(z);
  x.normalize();
  // y is worked out again from z and x, so the stored up vector need not be perpendicular to the
  // viewing direction.
  OdGeVector3d y = z.crossProduct(x).normal();
  OdGeMatrix3d r;
  const OdGeVector3d axes[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    r.entry[i][0] = axes[i].x; r.entry[i][1] = axes[i].y; r.entry[i][2] = axes[i].z;
    // Moves the target to the origin: for a target at (10, 5, 0) seen from above with Y up, the x
    // row gets -10 and the y row -5.
    r.entry[i][3] = -axes[i].dotProduct(m_target.asVector());
  }
  return r;
}

// Fits the field to the proportions of the screen rectangle by enlarging one side. A field of 100
// by 100 in 800 by 400 pixels has ratio 1 against an aspect of 2, so its width becomes 200 and its
// height stays 100. An empty rectangle leaves the field unchanged.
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

// Scales the effective field to the range -1 to 1 in x and y, which is the range screenMatrix
// expects; z is kept.
OdGeMatrix3d OdGsView::projectionMatrix() const {
  double fw, fh;
  effectiveField(fw, fh);
  return OdGeMatrix3d::scaling(2 / fw, 2 / fh, 1);
}

// Maps -1 to 1 onto the screen rectangle. The y scale is negative because device y runs down: with
// top 0 and bottom 600, y = 1 lands on 0 and y = -1 on 600.
OdGeMatrix3d OdGsView::screenMatrix() const {
  double l, t, r, b;
  screenRect(l, t, r, b);
  OdGeMatrix3d m;
  m.entry[0][0] = (r - l) / 2; m.entry[0][3] = (l + r) / 2;
  m.entry[1][1] = -(b - t) / 2; m.entry[1][3] = (t + b) / 2;
  return m;
}

void OdGsView::zoom(double factor) {
  // Written as a negation so that NaN is refused along with zero and negative factors. A factor of
  // 2 halves the field and so doubles the size of what is shown.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  m_fieldWidth /= factor;
  m_fieldHeight /= factor;
}

void OdGsView::dolly(const OdGeVector3d& v) {
  OdGeMatrix3d inv = viewingMatrix().inverse();
  // The step is given along the view's own axes and turned into world axes here. Position and
  // target then move by the same vector, which keeps the viewing direction.
  OdGeVector3d w = inv * v;
  // Checked before either point is changed, so a step that cannot be worked out leaves the camera
  // whole.
  if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) return;
  m_position = m_position + w;
  m_target = m_target + w;
}

void OdGsView::roll(double angle) {
  if (!std::isfinite(angle)) return;
  OdGeVector3d z = (m_position - m_target).normal();
  // Turns the up vector about the viewing direction; position and target stay put. Normalizing
  // again keeps rounding errors from building up over many rolls.
  m_up = (OdGeMatrix3d::rotation(angle, z) * m_up).normal();
}

namespace {
// Keeps the range t0 to t1 of the segment that lies within the box edges tested so far, and fails
// once it is empty. From (-5, 5) to (15, 5) against a box of 0 to 10 the left edge raises t0 to
// 0.25 and the right edge lowers t1 to 0.75, so it hits. Touching an edge counts.
bool segmentHitsBox(OdGePoint2d a, OdGePoint2d b, double x0, double y0, double x1, double y1) {
  // Liang-Barsky clip of the segment against the box
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to an edge pair has no crossing to divide for; it fails if it lies
    // outside that edge. A segment of zero length takes this path four times and so becomes a
    // point-in-box test.
    if (p[i] == 0) { if (q[i] < 0) return false; continue; }
    double r = q[i] / p[i];
    if (p[i] < 0) { if (r > t1) return false; t0 = std::max(t0, r); }
    else { if (r < t0) return false; t1 = std::min(t1, r); }
  }
  return true;
}
}  // namespace

// Reduces the given points to their bounding box in device pixels and reports the entities that
// meet it, in display list order. One point gives a box of no size.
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
  std::vector<OdGePoint3d> world;
  std::vector<OdGePoint2d> dp;
  for (size_t ei = 0; ei < list->entities.size(); ++ei) {
    const OdGiEntityRecord& rec = list->entities[ei];
    const uint32_t outerLayer = list->outerLayerOf(ei);
    // inside holds until a point falls outside the box, and touches is set by the first hit. any
    // records that something visible was tested; without it an entity on a hidden layer would keep
    // inside true and be selected.
    bool inside = true, touches = false, any = false;
    // A primitive shows by its own layer and the top-level entity's (an instance's primitives by its outer layer).
    auto test = [&](const OdGiPrimitive& p, uint32_t outerLayer, const OdGeVector3d& offset) {
      if (!m_device->isVisible(list->layerOf(list->styleOf(p).layer), list->layerOf(outerLayer), *this, layers)) return;
      dp.clear();
      if (p.kind == OdGiPrimitive::kText) {
        const OdGiTextRun t = list->text(p.text());
        // Text is tested as its box, from the origin along the estimated width and up by yDir,
        // with the first corner repeated to close the outline.
        OdGePoint3d o = t.origin + offset, e = o + t.xDir.normal() * t.estimatedWidth;
        for (const OdGePoint3d& w : {o, e, e + t.yDir, o + t.yDir}) dp.push_back((m * w).convert2d());
        dp.push_back(dp.front());
      } else {
        list->pathPoints(p, world, 50, offset);
        for (const auto& w : world) dp.push_back((m * w).convert2d());
        if (!dp.empty() && (p.closed || p.kind == OdGiPrimitive::kPolygon)) dp.push_back(dp.front());
      }
      any = true;
      for (const auto& q : dp) if (q.x < x0 || q.x > x1 || q.y < y0 || q.y > y1) inside = false;
      if (!touches) {
        // A single point forms no segment, so it is compared with the box directly.
        if (dp.size() == 1) touches = dp[0].x >= x0 && dp[0].x <= x1 && dp[0].y >= y0 && dp[0].y <= y1;
        for (size_t i = 1; i < dp.size() && !touches; ++i) touches = segmentHitsBox(dp[i - 1], dp[i], x0, y0, x1, y1);
      }
    };
    for (uint32_t k = 0; k < rec.numPrimitives; ++k) {
      const OdGiPrimitive& p = list->primitives[rec.firstPrimitive + k];
      if (p.kind != OdGiPrimitive::kInstance) {
        test(p, outerLayer, OdGeVector3d());
        continue;
      }
      const OdGiBlockInstance& in = list->instances[p.instance()];
      // Instances share their primitives in blockPrimitives; the instance's offset puts them in
      // place, and the layer of the top-level entity goes with them.
      for (uint32_t i = 0; i < in.numPrimitives; ++i) test(list->blockPrimitives[in.firstPrimitive + i], outerLayer, in.offset);
    }
    if (!any) continue;
    // Window mode wants the tested points all within the box; other modes also accept an entity
    // that is merely touched.
    bool hit = mode == kWindow ? inside : (touches || inside);
    // A reactor that returns false ends the selection at once, leaving later entities untested.
    if (hit && !reactor->selected(OdDbObjectId(rec.id), this)) return;
  }
}

namespace {
// The host's TEXTFILL decides for drawings read through host services; a drawing without them keeps its own.
bool textFilled(const OdDbDatabase* db) {
  if (!db) return true;
  if (const OdDbHostAppServices* services = db->appServices()) return services->getTEXTFILL();
  return db->getTEXTFILL();
}

// Device points of a world polyline; points within a pixel of the last kept one are dropped (the last
// point always stays), so that small or distant curves cost what they show.
// (World points of a block instance's primitives are theirs plus its offset; adding a zero one changes nothing.)
void toDevicePoints(const OdGeMatrix3d& m, const OdGiPointArray& points, uint32_t first, uint32_t n, std::vector<OdGePoint2d>& out, uint32_t stride,
                    const OdGeVector3d& offset) {
  out.clear();
  // Steps by stride but lands on the last point in any case: 10 points with stride 4 visit 0, 4, 8
  // and 9. The stride must be at least 1, or the loop would not advance.
  for (uint32_t i = 0; i < n; i = (i + stride < n || i + 1 == n) ? i + stride : n - 1) {
    const OdGePoint3d p = points[first + i] + offset;
    OdGePoint2d d(m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2] * p.z + m.entry[0][3],
                  m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2] * p.z + m.entry[1][3]);
    if (!out.empty() && i + 1 < n && odGeAbs(d.x - out.back().x) < 1 && odGeAbs(d.y - out.back().y) < 1) continue;
    out.push_back(d);
  }
  if (n > 1 && out.size() == 1) out.push_back(out.front());
}

// Turns a direction or length into pixels; the matrix's translation is left out because it applies
// to positions alone.
OdGeVector2d deviceVector(const OdGeMatrix3d& m, const OdGeVector3d& v) {
  return OdGeVector2d(m.entry[0][0] * v.x + m.entry[0][1] * v.y + m.entry[0][2] * v.z,
                      m.entry[1][0] * v.x + m.entry[1][1] * v.y + m.entry[1][2] * v.z);
}

// Device points of a polyline with curved segments, each curve tessellated for its size on the device;
// points within a pixel of the last kept one are dropped as in toDevicePoints.
void pathToDevicePoints(const OdGeMatrix3d& m, const OdGiDisplayList& list, const OdGiPrimitive& p, std::vector<OdGePoint2d>& out,
                        const OdGeVector3d& offset) {
  out.clear();
  auto keep = [&](const OdGePoint2d& d, bool always) {
    if (!always && !out.empty() && odGeAbs(d.x - out.back().x) < 1 && odGeAbs(d.y - out.back().y) < 1) return;
    out.push_back(d);
  };
  auto device = [&](const OdGePoint3d& q) {
    return OdGePoint2d(m.entry[0][0] * q.x + m.entry[0][1] * q.y + m.entry[0][2] * q.z + m.entry[0][3],
                       m.entry[1][0] * q.x + m.entry[1][1] * q.y + m.entry[1][2] * q.z + m.entry[1][3]);
  };
  // Arcs are taken in step with the points, so they must be sorted by segment, with at most one
  // for each. One out of order would never match and would hold back those behind it.
  uint32_t next = p.firstArc();
  const uint32_t arcEnd = next + p.numArcs();
  for (uint32_t i = 0; i < p.numPoints; ++i) {
    const bool last = i + 1 == p.numPoints;
    // The last point is forced in unless an arc starts there, as in a closed path; then the arc's
    // final step is the forced one.
    keep(device(list.points[p.firstPoint + i] + offset), last && (next == arcEnd || list.arcs[next].segment != i));
    if (next != arcEnd && list.arcs[next].segment == i) {
      const OdGiArc arc = list.arc(next);
      const OdGePoint2d c = device(arc.center + offset);
      const OdGeVector2d x = deviceVector(m, arc.xAxis), y = deviceVector(m, arc.yAxis);
      // The longer projected axis sets the number of steps, so the same arc gets more of them as
      // it is zoomed in.
      const int n = odgiArcSegments(arc.sweep, std::max(x.length(), y.length()));
      // Each step turns the last (cos, sin) by the step angle: two sines an arc, not two a point.
      const double dc = std::cos(arc.sweep / n), ds = std::sin(arc.sweep / n);
      double ct = std::cos(arc.start), st = std::sin(arc.start);
      // The arc's two ends are left out, since they are points of the path itself. A half turn in
      // 4 steps adds points at 45, 90 and 135 degrees.
      for (int k = 1; k < n; ++k) {
        // The new cosine waits in c2 because the next line still needs the old one for the sine.
        const double c2 = ct * dc - st * ds;
        st = st * dc + ct * ds;
        ct = c2;
        keep(c + x * ct + y * st, last && k + 1 == n);
      }
      ++next;
    }
  }
  // A path that shrank to one kept point is doubled, so that it is still passed on as a segment.
  if (out.size() == 1 && (p.numPoints > 1 || p.numArcs())) out.push_back(out.front());
}

// Capital height in pixels below which device text is drawn as its box.
constexpr double kReadableTextPixels = 3;

// Draws one view in a fixed order: clip box, clip polygon, paper sheet, then entities. The target
// drops a clip polygon at the next setClip, so the box has to be set first.
void drawView(OdGsDevice& device, OdGsRenderTarget& target, OdGsView& view, const OdGsDevice::LayerStates& layers) {
  const OdGiDisplayList* list = device.displayListOf(&view);
  if (!list) return;
  double l, t, r, b;
  view.screenRect(l, t, r, b);
  l = std::max(l, 0.0); t = std::max(t, 0.0);
  r = std::min(r, double(device.width())); b = std::min(b, double(device.height()));
  // The negated tests also turn away NaN edges, besides views that lie wholly off the device.
  if (!(r > l) || !(b > t)) return;
  target.setClip(l, t, r, b);
  std::vector<OdGePoint2d> dp;
  if (!view.clipOutline().empty() && view.parentView()) {
    // The outline is in the parent's coordinates, so it goes through the parent's matrix and not
    // this view's. Fewer than three points enclose nothing and set no polygon.
    OdGeMatrix3d pm = view.parentView()->worldToDeviceMatrix();
    for (const auto& p : view.clipOutline()) dp.push_back((pm * p).convert2d());
    uint32_t n = uint32_t(dp.size());
    if (n >= 3) target.setClipPolygon(dp.data(), &n, 1);
  }
  OdGeMatrix3d m = view.worldToDeviceMatrix();
  OdGiContextForDbDatabase* ctx = device.userGiContext();
  OdDbDatabase* db = ctx ? ctx->getDatabase() : nullptr;
  // Any one of the three switches turns line widths on; otherwise lines are one pixel wide.
  bool lw = device.lineWeightDisplay() || (db && db->getLWDISPLAY()) || (ctx && ctx->isPlotGeneration());
  const double pxPerMm = device.pixelsPerMillimetre();
  // colours as the device resolves them; a monochrome palette draws true colours like index 7
  int paletteSize = 0;
  const ODCOLORREF* palette = device.getLogicalPalette(paletteSize);
  bool mono = true;
  // The palette needs 256 entries. Entry 0 does not count towards a monochrome palette; entries 1
  // to 255 must be equal.
  for (int i = 1; i < 256 && mono; ++i) mono = palette[i] == palette[1];
  auto colorOf = [&](const OdGiColor& c) -> ODCOLORREF {
    if (c.isBackground()) return device.getBackgroundColor();
    if (c.isIndex()) return palette[c.colorIndex()];
    if (mono) return palette[7];
    uint32_t v = c.rrggbb();
    // Repacks red from the high byte to the low one: 0xFF8000 becomes 0x0080FF.
    return ODRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  uint32_t lastLayer = 0, lastOuter = 0;
  bool lastVisible = true, first = true;
  // Remembers the answer for the last pair of layers, as runs of primitives often share theirs.
  // The first flag is needed because layers 0 and 0 are a real pair that has not been asked yet.
  auto visible = [&](uint32_t layer, uint32_t outerLayer) {
    if (first || layer != lastLayer || outerLayer != lastOuter) {
      first = false;
      lastLayer = layer;
      lastOuter = outerLayer;
      lastVisible = device.isVisible(list->layerOf(layer), list->layerOf(outerLayer), view, layers);
    }
    return lastVisible;
  };
  if (view.hasPaper()) {
    // The sheet under its content: its own colour, white paper for a black-and-white palette.
    OdGePoint2d mn, mx;
    uint32_t rgb;
    view.getPaper(mn, mx, rgb);
    OdGsDrawStyle s;
    s.color = mono ? device.getBackgroundColor() : ODRGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    // Each corner is transformed on its own, so the sheet turns with a rolled view.
    const OdGePoint2d sheet[4] = {(m * OdGePoint3d(mn.x, mn.y, 0)).convert2d(), (m * OdGePoint3d(mx.x, mn.y, 0)).convert2d(),
                                  (m * OdGePoint3d(mx.x, mx.y, 0)).convert2d(), (m * OdGePoint3d(mn.x, mx.y, 0)).convert2d()};
    const uint32_t four = 4;
    target.polygon(s, sheet, &four, 1);
  }
  std::vector<OdGePoint2d> clip;
  const size_t numEntities = list->entities.size();
  // With nothing highlighted, as after an open, no entity is asked for its flag.
  const bool anyHighlighted = OdDbObject::anyHighlighted();
  for (size_t ei = 0; ei < numEntities; ++ei) {
    const OdGiEntityRecord& rec = list->entities[ei];
#if defined(__GNUC__)
    // the entities' highlight flags are scattered in memory, behind their ids: ask for the ids a few records ahead
    // and, once those have come, for the entities
    if (anyHighlighted) {
      if (ei + 16 < numEntities) __builtin_prefetch(list->entities[ei + 16].id);
      if (ei + 8 < numEntities && list->entities[ei + 8].owned) __builtin_prefetch(list->entities[ei + 8].id->object.get());
    }
#endif
    // cull entities wholly outside the view; those under a pixel are a dot
    bool dot = false;
    OdGePoint2d centre;
    uint32_t maxPoints = 0xFFFFFFFFu;
    bool small = false;
    // Unbounded entities get empty extents, which fail the test below, so they are neither culled
    // nor reduced to a dot.
    const OdGeExtents3d extents = rec.unbounded ? OdGeExtents3d() : list->extentsOf(ei);
    if (extents.isValidExtents()) {
      const OdGePoint3d& mn = extents.minPoint();
      const OdGePoint3d& mx = extents.maxPoint();
      const double cx = (mn.x + mx.x) / 2, cy = (mn.y + mx.y) / 2, cz = (mn.z + mx.z) / 2;
      const OdGePoint2d c(m.entry[0][0] * cx + m.entry[0][1] * cy + m.entry[0][2] * cz + m.entry[0][3],
                          m.entry[1][0] * cx + m.entry[1][1] * cy + m.entry[1][2] * cz + m.entry[1][3]);
      double hx = (mx.x - mn.x) / 2, hy = (mx.y - mn.y) / 2, hz = (mx.z - mn.z) / 2;
      // Absolute matrix entries times the half sizes give the half size of the box on the device
      // without transforming eight corners. A box of 10 by 4 turned by 90 degrees at scale 1 gives
      // ex = 2 and ey = 5.
      double ex = odGeAbs(m.entry[0][0]) * hx + odGeAbs(m.entry[0][1]) * hy + odGeAbs(m.entry[0][2]) * hz;
      double ey = odGeAbs(m.entry[1][0]) * hx + odGeAbs(m.entry[1][1]) * hy + odGeAbs(m.entry[1][2]) * hz;
      if (c.x + ex < l - 2 || c.x - ex > r + 2 || c.y + ey < t - 2 || c.y - ey > b + 2) continue;
      dot = ex < 0.5 && ey < 0.5;
      centre = c;
      // a few pixels across need no more than a few points a pixel
      maxPoints = uint32_t(std::min(1e6, 4 * (ex + ey) + 8));
      small = ex + ey < 2;
    }
    // highlighting draws dashes, which show on nothing a pixel or two across: such entities are not asked
    const OdDbEntity* entity = small || !anyHighlighted ? nullptr : OdGiDisplayList::entityOf(rec);
    bool highlighted = entity && entity->isHighlighted();
    // One primitive, its points moved by offset; false once an entity drawn as a dot is done.
    auto draw = [&](const OdGiPrimitive& p, uint32_t outerLayer, const OdGeVector3d& offset) {
      const OdGiPrimitiveStyle& look = list->styleOf(p);
      // Returns true so that the next primitive is tried; an entity drawn as a dot takes its
      // colour from its first visible primitive.
      if (!visible(look.layer, outerLayer)) return true;
      OdGsDrawStyle s;
      s.color = colorOf(look.color);
      s.highlighted = highlighted;
      // Line weights are in hundredths of a millimetre: 50 at 4 pixels per millimetre gives 2
      // pixels. Thin and negative weights end up as 1.
      s.widthPx = lw ? std::max(1, int(std::lround(look.lineWeight / 100.0 * pxPerMm))) : 1;
      if (dot) {
        target.polyline(s, &centre, 1, false);
        return false;
      }
      switch (p.kind) {
        case OdGiPrimitive::kPolyline:
          if (p.numArcs()) pathToDevicePoints(m, *list, p, dp, offset);
          else toDevicePoints(m, list->points, p.firstPoint, p.numPoints, dp, p.numPoints > 2 * maxPoints ? p.numPoints / maxPoints : 1, offset);
          // Closing a line of two points would only retrace it.
          target.polyline(s, dp.data(), dp.size(), p.closed && dp.size() > 2);
          break;
        case OdGiPrimitive::kPolygon:
          dp.clear();
          // Unlike in polylines no point is dropped here, because loopSizes counts the points of
          // each loop and a missing one would shift the loops after it.
          for (uint32_t i = 0; i < p.numPoints; ++i) dp.push_back((m * (list->points[p.firstPoint + i] + offset)).convert2d());
          target.polygon(s, dp.data(), &list->loopSizes[p.firstLoop()], p.numLoops());
          break;
        case OdGiPrimitive::kText: {
          const OdGiTextRun tr = list->text(p.text());
          const OdGiTextFont& font = list->fonts[tr.font];
          OdGsDeviceText dt;
          dt.text = tr.text;
          dt.typeface = &font.typeface;
          dt.origin = (m * (tr.origin + offset)).convert2d();
          dt.xDir = deviceVector(m, tr.xDir);
          dt.yDir = deviceVector(m, tr.yDir);
          // The width is a world length along xDir, so it is laid along that direction and
          // measured after the transform.
          dt.estimatedWidth = deviceVector(m, tr.xDir.normal() * tr.estimatedWidth).length();
          dt.filled = textFilled(db);
          dt.bold = font.bold;
          dt.italic = font.italic;
          const double height = dt.yDir.length();
          if (height >= kReadableTextPixels) {
            target.text(s, dt);
          } else {
            // Too small to read (fonts draw nothing at this size): its box marks where it is, its
            // baseline when flatter than a pixel, a dot when smaller than one either way.
            const OdGeVector2d along = dt.xDir.normal() * dt.estimatedWidth;
            const OdGePoint2d box[4] = {dt.origin, dt.origin + along, dt.origin + along + dt.yDir, dt.origin + dt.yDir};
            if (dt.estimatedWidth < 1.5 && height < 1.5) target.polyline(s, box, 1, false);
            else target.polyline(s, box, height < 1 ? 2 : 4, height >= 1);
          }
          break;
        }
        case OdGiPrimitive::kImage: {
          // For images text() is an index into the list's images; one out of range draws nothing.
          if (p.text() >= list->images.size()) break;
          const OdGiImageRun& ir = list->images[p.text()];
          OdGsDeviceImage di;
          di.sourcePath = &ir.sourcePath;
          // The cast gives null when the id leads to an object of another type, and the image then
          // relies on its path.
          const auto* def = ir.imageDef && ir.imageDef->object ? dynamic_cast<const OdDbRasterImageDef*>(ir.imageDef->object.get()) : nullptr;
          if (def && !def->embeddedData.empty()) {
            di.data = &def->embeddedData;
            di.format = &def->embeddedFormat;
          }
          di.width = ir.width;
          di.height = ir.height;
          di.origin = (m * (ir.origin + offset)).convert2d();
          di.u = deviceVector(m, ir.u);
          di.v = deviceVector(m, ir.v);
          clip.clear();
          for (const auto& q : ir.clip) clip.push_back((m * (q + offset)).convert2d());
          // The target is handed a pointer into clip, so the vector must stay unchanged until
          // image() returns. It is declared outside the loop so that its storage is reused.
          di.clip = clip.empty() ? nullptr : clip.data();
          di.numClip = clip.size();
          di.clipInverted = ir.clipInverted;
          di.brightness = ir.brightness;
          di.contrast = ir.contrast;
          di.fade = ir.fade;
          di.transparent = ir.transparent;
          di.foreground = s.color;
          di.background = device.getBackgroundColor();
          di.grey = mono;
          // With neither a definition nor a path the target is not asked. In that case, or when it
          // refuses, the primitive's own points are drawn as a frame.
          bool shown = (def || !ir.sourcePath.isEmpty()) && target.image(s, di);
          if (!shown) {
            toDevicePoints(m, list->points, p.firstPoint, p.numPoints, dp, 1, offset);
            target.polyline(s, dp.data(), dp.size(), dp.size() > 2);
          }
          break;
        }
        case OdGiPrimitive::kInstance:
          // Instances are unfolded in the loop below, one level deep; one that arrives here draws
          // nothing.
          break;
      }
      return true;
    };
    const OdGeVector3d noOffset;
    const uint32_t outerLayer = list->outerLayerOf(ei);
    for (uint32_t k = 0; k < rec.numPrimitives; ++k) {
      const OdGiPrimitive& p = list->primitives[rec.firstPrimitive + k];
      bool more = true;
      if (p.kind == OdGiPrimitive::kInstance) {
        const OdGiBlockInstance& in = list->instances[p.instance()];
        for (uint32_t i = 0; i < in.numPrimitives && more; ++i)
          more = draw(list->blockPrimitives[in.firstPrimitive + i], outerLayer, in.offset);
      } else {
        more = draw(p, outerLayer, noOffset);
      }
      // Ends the entity after its dot; the inner loop over an instance stops on the same flag.
      if (!more) break;
    }
  }
}
}  // namespace

// Layer states are read once and shared by the views of the frame. An exception derived from
// std::exception ends just the view that threw it, so the remaining views and endFrame still
// follow.
void odgsDrawViews(OdGsDevice& device, OdGsRenderTarget& target) {
  target.beginFrame(device.width(), device.height(), device.getBackgroundColor());
  OdGsDevice::LayerStates layers = device.layerStates();
  for (int i = 0; i < device.numViews(); ++i) {
    try {
      drawView(device, target, *device.viewAt(i), layers);
    } catch (const std::exception&) {
      // a view that cannot be drawn leaves its area as it is
    }
  }
  target.endFrame();
}
