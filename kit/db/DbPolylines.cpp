/*
 * Computes extents, transforms, copies and exploded pieces for two polyline forms: OdDbPolyline
 * with its vertices inline, and OdDbPolylineBase with vertices that are entities of their own.
 * Planar shapes are stored in the plane of their normal and lifted to world coordinates when used,
 * while the 3D and mesh kinds hold their positions directly. A vertex's bulge describes the
 * segment that leaves it; extents and explode each turn it into an arc with a helper of their own.
 * OdDbPolylineBase reads its vertices through vertexIds when there are any and from ownedVertices
 * otherwise, and its 2D explode hands the work to OdDbPolyline.
 */
#include "kit/db/DbPolylines.h"
#include "kit/GeAbs.h"
#include "kit/db/DbCurves.h"
#include "kit/db/GeOcs.h"
#include <algorithm>
#include <cmath>

using namespace odgeom;

namespace {

// Arc of a bulge segment in its plane: centre, radius, start and end angle (counter-clockwise).
bool bulgeArc(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, OdGePoint2d& c, double& r, double& sa, double& ea) {
  // On false the outputs stay unset and explode makes a line instead. For a (0,0), b (2,0) and
  // bulge 1, theta is pi, the radius 1, h about 0 and the centre (1,0): a half circle passing
  // below the chord.
  double chord = a.distanceTo(b);
  if (bulge == 0 || chord == 0 || !std::isfinite(bulge)) return false;
  double theta = 4 * std::atan(bulge);
  r = chord / (2 * std::sin(odGeAbs(theta) / 2));
  OdGeVector2d d = (b - a) * (1 / chord);
  OdGeVector2d perp(-d.y, d.x);
  double h = r * std::cos(odGeAbs(theta) / 2);
  OdGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
  c = mid + perp * (bulge > 0 ? h : -h);  // past a half turn h < 0: the centre is on the arc's side
  double a1 = std::atan2(a.y - c.y, a.x - c.x), a2 = std::atan2(b.y - c.y, b.x - c.x);
  // The result always runs counter-clockwise, so a negative bulge, which goes clockwise from a to
  // b, swaps the two angles.
  if (bulge > 0) { sa = a1; ea = a2; } else { sa = a2; ea = a1; }
  return true;
}

// The arc's extremes along each world axis, exactly and without angles: with bulge b = tan(sweep / 4), the
// centre lies (1 - b^2) / 4b of the chord turned left from the chord's middle, the radius is
// chord (1 + b^2) / 4|b|, and a point of the circle is on the arc when it lies on the side of the chord
// the arc bulges to (right of a->b for counter-clockwise arcs). The end points are the caller's.
void addBulgeExtents(OdGeExtents3d& ext, const OdGePoint2d& a, const OdGePoint2d& b, double bulge, double z, const OdGeMatrix3d& m) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double chord = std::sqrt(dx * dx + dy * dy);
  // Straight and clamped as the vectoriser draws them.
  if (odGeAbs(bulge) < 1e-9 || chord < 1e-12 || !std::isfinite(bulge)) return;
  bulge = std::max(-1e3, std::min(1e3, bulge));
  const double k = (1 - bulge * bulge) / (4 * bulge);
  const OdGePoint2d c((a.x + b.x) / 2 - dy * k, (a.y + b.y) / 2 + dx * k);
  const double r = chord * (1 + bulge * bulge) / (4 * odGeAbs(bulge));
  // An arc whose numbers overflow adds nothing here; its end points still count.
  if (!std::isfinite(r) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
  for (int axis = 0; axis < 3; ++axis) {
    // In the plane, the direction along which world coordinate `axis` grows fastest.
    const double ux = m(axis, 0), uy = m(axis, 1);
    const double len = std::sqrt(ux * ux + uy * uy);
    // The plane is perpendicular to this world axis, so the coordinate is the same along the whole
    // arc and the end points already give it.
    if (len == 0) continue;
    for (double sign : {1.0, -1.0}) {
      const double px = c.x + sign * r * ux / len, py = c.y + sign * r * uy / len;
      // The cross product of the chord with a->p is positive to the left of the chord. In the XY
      // plane, chord (0,0) to (2,0) with bulge 1 has the y candidates (1,1) and (1,-1), giving 2
      // and -2, so only the lower one is added.
      if ((dx * (py - a.y) - dy * (px - a.x)) * bulge <= 0) ext.addPoint(m * OdGePoint3d(px, py, z));
    }
  }
}

}  // namespace

void OdDbPolyline::getPointAt(unsigned i, OdGePoint3d& p) const {
  // An index past the end leaves p as the caller set it.
  if (i >= vertices.size()) return;
  p = ocsToWorld(normal, OdGePoint3d(vertices[i].point.x, vertices[i].point.y, elevation));
}

OdResult OdDbPolyline::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  if (vertices.empty()) return eInvalidExtents;
  OdGeMatrix3d m = OdGeMatrix3d::planeToWorld(normal);
  size_t n = vertices.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& v = vertices[i];
    ext.addPoint(m * OdGePoint3d(v.point.x, v.point.y, elevation));
    // The last vertex's bulge counts only on a closed polyline, where the next index wraps round
    // to vertex 0.
    if (v.bulge != 0 && (i + 1 < n || closed)) addBulgeExtents(ext, v.point, vertices[(i + 1) % n].point, v.bulge, elevation, m);
  }
  return eOk;
}

OdResult OdDbPolyline::transformBy(const OdGeMatrix3d& m) {
  // Points go from the old plane to world, through m, and into the plane of the transformed
  // normal. toW is therefore built from the old normal, before that is replaced.
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal);
  OdGeVector3d n2 = transformNormal(m, normal);
  double s = m.scale();
  for (auto& v : vertices) {
    OdGePoint3d w = m * (toW * OdGePoint3d(v.point.x, v.point.y, elevation));
    OdGePoint3d o = worldToOcs(n2, w);
    v.point = OdGePoint2d(o.x, o.y);
    elevation = o.z;
    v.startWidth *= s; v.endWidth *= s;
  }
  constantWidth *= s;
  normal = n2;
  return eOk;
}

OdResult OdDbPolyline::explode(OdRxObjectPtrArray& pieces) const {
  size_t n = vertices.size();
  // An open polyline has one segment fewer than vertices; the test for zero keeps the unsigned n -
  // 1 from wrapping.
  size_t segs = closed ? n : (n ? n - 1 : 0);
  for (size_t i = 0; i < segs; ++i) {
    const auto& a = vertices[i];
    const auto& b = vertices[(i + 1) % n];
    OdGePoint2d c; double r, sa, ea;
    OdDbEntityPtr piece;
    if (bulgeArc(a.point, b.point, a.bulge, c, r, sa, ea)) {
      auto arc = odMake<OdDbArc>();
      arc->normal = normal;
      arc->center = ocsToWorld(normal, OdGePoint3d(c.x, c.y, elevation));
      arc->radius = r;
      // atan2 gives angles between -pi and pi. Negative ones are moved up a full turn, so -pi/2 is
      // stored as 3pi/2.
      arc->startAngle = sa < 0 ? sa + 2 * M_PI : sa;
      arc->endAngle = ea < 0 ? ea + 2 * M_PI : ea;
      arc->setThickness(thickness());
      piece = arc;
    } else {
      auto line = odMake<OdDbLine>();
      line->start = ocsToWorld(normal, OdGePoint3d(a.point.x, a.point.y, elevation));
      line->end = ocsToWorld(normal, OdGePoint3d(b.point.x, b.point.y, elevation));
      line->normal = normal;
      line->setThickness(thickness());
      piece = line;
    }
    piece->setLayer(layerId()); piece->setColor(color()); piece->setLinetype(linetypeId()); piece->setLineWeight(lineWeight());
    pieces.push_back(piece);
  }
  return eOk;
}

OdResult OdDbVertex::getGeomExtents(OdGeExtents3d& ext) const { ext = OdGeExtents3d(); ext.addPoint(position); return eOk; }
OdResult OdDbVertex::transformBy(const OdGeMatrix3d& m) { position = m * position; return eOk; }

std::vector<OdSmartPtr<OdDbVertex>> OdDbPolylineBase::vertices(bool includeFaces) const {
  std::vector<OdSmartPtr<OdDbVertex>> out;
  auto take = [&](const OdSmartPtr<OdDbVertex>& v) {
    // openAs already gives null for the id of an erased vertex; the erased test matters for the
    // owned ones.
    if (!v || v->isErased()) return;
    if ((v->flags & OdDbVertex::kSplineFrame) != 0) return;
    // A polyface position vertex carries both bits (128 + 64 = 192), a face record 128 alone.
    bool face = (v->flags & OdDbVertex::kFaceRecord) != 0 && (v->flags & OdDbVertex::kMeshVertex) == 0;
    if (face && !includeFaces) return;
    out.push_back(v);
  };
  if (!vertexIds.empty()) for (const auto& id : vertexIds) take(id.openAs<OdDbVertex>());
  else for (const auto& v : ownedVertices) take(v);
  return out;
}

OdResult OdDbPolylineBase::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  bool is2d = (flags & (k3dPolyline | k3dMesh | kPolyface)) == 0;
  OdGeMatrix3d m = is2d ? OdGeMatrix3d::planeToWorld(normal) : OdGeMatrix3d();
  auto vs = vertices();
  for (size_t i = 0; i < vs.size(); ++i) {
    OdGePoint3d p = vs[i]->position;
    // All vertices of a 2D polyline share its elevation, whatever z they hold themselves.
    if (is2d) p.z = elevation;
    ext.addPoint(m * p);
    if (is2d && vs[i]->bulge != 0 && (i + 1 < vs.size() || isClosed()))
      addBulgeExtents(ext, p.convert2d(), vs[(i + 1) % vs.size()]->position.convert2d(), vs[i]->bulge, elevation, m);
  }
  // With no vertex left after filtering, nothing was added to ext and the result is an error.
  return ext.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbPolylineBase::transformBy(const OdGeMatrix3d& m) {
  bool is2d = (flags & (k3dPolyline | k3dMesh | kPolyface)) == 0;
  // Gathered without the filters of vertices(), so that hidden spline frame points move together
  // with the visible shape.
  std::vector<OdSmartPtr<OdDbVertex>> all;
  if (!vertexIds.empty()) for (const auto& id : vertexIds) { auto v = id.openAs<OdDbVertex>(); if (v) all.push_back(v); }
  else all = ownedVertices;
  if (!is2d) {
    // A face record refers to its corners by number and has no place of its own to move.
    for (auto& v : all) if ((v->flags & OdDbVertex::kFaceRecord) == 0 || (v->flags & OdDbVertex::kMeshVertex)) v->position = m * v->position;
    return eOk;
  }
  OdGeMatrix3d toW = OdGeMatrix3d::planeToWorld(normal);
  OdGeVector3d n2 = transformNormal(m, normal);
  double s = m.scale();
  for (auto& v : all) {
    OdGePoint3d o = worldToOcs(n2, m * (toW * OdGePoint3d(v->position.x, v->position.y, elevation)));
    v->position = OdGePoint3d(o.x, o.y, 0);
    elevation = o.z;
    v->startWidth *= s; v->endWidth *= s;
  }
  defaultStartWidth *= s; defaultEndWidth *= s;
  normal = n2;
  return eOk;
}

OdResult OdDbPolylineBase::explode(OdRxObjectPtrArray& pieces) const {
  // Face records are asked for because the polyface branch below builds its edges from them.
  auto vs = vertices(true);
  bool is2d = (flags & (k3dPolyline | k3dMesh | kPolyface)) == 0;
  auto props = [&](const OdDbEntityPtr& p) {
    p->setLayer(layerId()); p->setColor(color()); p->setLinetype(linetypeId()); p->setLineWeight(lineWeight());
    pieces.push_back(p);
  };
  if (is2d) {
    // A temporary lightweight polyline takes over the vertices, so bulged segments become arcs by
    // the same code.
    auto lw = odMake<OdDbPolyline>();
    for (const auto& v : vs) lw->vertices.push_back({v->position.convert2d(), v->startWidth, v->endWidth, v->bulge});
    lw->closed = isClosed(); lw->elevation = elevation; lw->normal = normal; lw->setThickness(thickness());
    return lw->explode(pieces);
  }
  if (flags & kPolyface) {
    std::vector<OdGePoint3d> pts;
    // Faces number the position vertices alone, so these are gathered first, in order, with the
    // face records left out.
    for (const auto& v : vs) if ((v->flags & OdDbVertex::kFaceRecord) == 0 || (v->flags & OdDbVertex::kMeshVertex)) pts.push_back(v->position);
    for (const auto& v : vs) {
      if (!((v->flags & OdDbVertex::kFaceRecord) && !(v->flags & OdDbVertex::kMeshVertex))) continue;
      std::vector<OdGePoint3d> corner;
      for (int k = 0; k < 4; ++k) {
        int idx = std::abs(v->faceIndices[k]);
        // Numbers start at 1, and the sign plays no part in the lookup. Zero and numbers past the
        // end are dropped: {1, 2, 3, 0} leaves three corners and so three lines.
        if (idx >= 1 && size_t(idx) <= pts.size()) corner.push_back(pts[size_t(idx - 1)]);
      }
      // Two corners make a single line, as closing the loop would repeat it; fewer make none. An
      // edge shared by two faces is produced once for each.
      size_t edges = corner.size() > 2 ? corner.size() : (corner.size() == 2 ? 1 : 0);
      for (size_t k = 0; k < edges; ++k) {
        auto line = odMake<OdDbLine>();
        line->start = corner[k]; line->end = corner[(k + 1) % corner.size()];
        props(line);
      }
    }
    return eOk;
  }
  std::vector<OdGePoint3d> pts;
  for (const auto& v : vs) pts.push_back(v->position);
  if (flags & k3dMesh) {
    int M = meshM, N = meshN;
    // Tested before any line is made, so a mesh with too few vertices leaves pieces untouched.
    // Surplus vertices are ignored.
    if (M <= 0 || N <= 0 || size_t(M) * size_t(N) > pts.size()) return eInvalidInput;
    for (int i = 0; i < M; ++i)
      for (int j = 0; j < N; ++j) {
        // Vertices lie row by row, N to a row, and each starts at most one line along its row and
        // one to the next row. An open 3 by 4 mesh gives 9 + 8 = 17 lines, one closed both ways 12
        // + 12 = 24.
        const OdGePoint3d& p = pts[size_t(i * N + j)];
        if (j + 1 < N || (flags & kMeshClosedN)) { auto l = odMake<OdDbLine>(); l->start = p; l->end = pts[size_t(i * N + (j + 1) % N)]; props(l); }
        if (i + 1 < M || (flags & kClosed)) { auto l = odMake<OdDbLine>(); l->start = p; l->end = pts[size_t(((i + 1) % M) * N + j)]; props(l); }
      }
    return eOk;
  }
  // What remains is a 3D polyline, whose segments are all straight lines; without points there are
  // none.
  size_t segs = isClosed() ? pts.size() : (pts.empty() ? 0 : pts.size() - 1);
  for (size_t i = 0; i < segs; ++i) {
    auto l = odMake<OdDbLine>();
    l->start = pts[i]; l->end = pts[(i + 1) % pts.size()];
    props(l);
  }
  return eOk;
}

OdDbEntityPtr OdDbPolylineBase::finishClone(OdSmartPtr<OdDbPolylineBase> c) const {
  std::vector<OdSmartPtr<OdDbVertex>> src;
  if (!vertexIds.empty()) for (const auto& id : vertexIds) { auto v = id.openAs<OdDbVertex>(); if (v) src.push_back(v); }
  else src = ownedVertices;
  // The copy must drop its ids, since vertices() prefers them to ownedVertices and would go on
  // reading the database's vertices.
  c->vertexIds.clear();
  c->seqendId = OdDbObjectId();
  c->ownedVertices.clear();
  // Each vertex is cloned rather than shared, because ownedVertices holds smart pointers and a
  // transform of the copy would otherwise move the source's vertices too.
  for (const auto& v : src) c->ownedVertices.push_back(odCast<OdDbVertex>(v->cloneEntity()));
  return c;
}
