// MESH (its edges after the stored number of smoothing steps) and MLINE (its elements with the
// offsets, colours, linetypes, caps and fill of its style).
#include "kit/gs/GiVectorizer.h"
#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Faces after subdivision: each step makes about four of one; beyond this the mesh is shown coarser.
constexpr size_t kMaxSubdividedFaces = 1u << 16;

// Each face lists indices into points in order round its rim, the last corner joining the first. A
// face holds at least three corners, which subdivide relies on when it divides by the corner
// count.
struct Mesh {
  std::vector<OdGePoint3d> points;
  std::vector<std::vector<uint32_t>> faces;
};

using Edge = std::pair<uint32_t, uint32_t>;
// Smaller index first, so that neighbouring faces running along an edge in opposite directions
// name the same key: (7, 3) and (3, 7) both give (3, 7).
Edge edgeOf(uint32_t a, uint32_t b) { return a < b ? Edge(a, b) : Edge(b, a); }

// One Catmull-Clark step: a face point per face, an edge point per edge, the old points moved, and a
// quad for each corner of each face. Edges with one face are boundaries (creases of the open rim).
Mesh subdivide(const Mesh& in) {
  Mesh out;
  const size_t nv = in.points.size();
  std::vector<OdGePoint3d> facePoint(in.faces.size());
  std::map<Edge, std::vector<uint32_t>> edgeFaces;
  for (size_t f = 0; f < in.faces.size(); ++f) {
    OdGeVector3d sum;
    const auto& face = in.faces[f];
    for (size_t k = 0; k < face.size(); ++k) {
      sum = sum + in.points[face[k]].asVector();
      edgeFaces[edgeOf(face[k], face[(k + 1) % face.size()])].push_back(uint32_t(f));
    }
    facePoint[f] = OdGePoint3d() + sum * (1.0 / double(face.size()));
  }
  // New points: the moved old points, then the face points, then the edge points.
  out.points.resize(nv);
  std::vector<OdGeVector3d> faceSum(nv), edgeSum(nv), rimSum(nv);
  std::vector<int> faceCount(nv, 0), edgeCount(nv, 0), rimCount(nv, 0);
  for (size_t f = 0; f < in.faces.size(); ++f)
    for (uint32_t v : in.faces[f]) {
      faceSum[v] = faceSum[v] + facePoint[f].asVector();
      ++faceCount[v];
    }
  std::map<Edge, uint32_t> edgePoint;
  for (const auto& [e, faces] : edgeFaces) {
    const OdGePoint3d a = in.points[e.first], b = in.points[e.second];
    const OdGeVector3d mid = (a.asVector() + b.asVector()) * 0.5;
    OdGePoint3d p = OdGePoint3d() + mid;
    if (faces.size() == 2) p = OdGePoint3d() + (a.asVector() + b.asVector() + facePoint[faces[0]].asVector() + facePoint[faces[1]].asVector()) * 0.25;
    // The size is read before the insertion below, so edge points number on from the face points.
    // A cube has 8 points and 6 faces: its face points take 8 to 13, its 12 edge points 14 to 25.
    const uint32_t index = uint32_t(nv + in.faces.size() + edgePoint.size());
    edgePoint[e] = index;
    for (uint32_t v : {e.first, e.second}) {
      edgeSum[v] = edgeSum[v] + mid;
      ++edgeCount[v];
      // An edge of three or more faces counts as rim too: its new point stays the plain middle,
      // and its ends move by the rim rule.
      if (faces.size() != 2) {
        rimSum[v] = rimSum[v] + mid;
        ++rimCount[v];
      }
    }
    out.points.resize(std::max<size_t>(out.points.size(), size_t(index) + 1));
    out.points[index] = p;
  }
  for (size_t v = 0; v < nv; ++v) {
    const OdGeVector3d p = in.points[v].asVector();
    if (rimCount[v] > 0) {
      out.points[v] = OdGePoint3d() + (p + rimSum[v] * (1.0 / rimCount[v])) * 0.5;  // (6P + a + b) / 8
    } else if (faceCount[v] > 0 && edgeCount[v] > 0) {
      const double n = faceCount[v];
      // With F the mean of the face points and R that of the edge middles, this is (F + 2R + (n -
      // 3)P) / n. At a cube's corner n is 3, so P itself drops out: (1, 1, 1) of a cube from -1 to
      // 1 moves to 5/9 on each axis.
      out.points[v] = OdGePoint3d() + (faceSum[v] * (1.0 / n) + edgeSum[v] * (2.0 / edgeCount[v]) + p * (n - 3)) * (1.0 / n);
    } else {
      // A point no face uses keeps its place and its slot, since the new faces go on naming old
      // points by their old indices.
      out.points[v] = in.points[v];
    }
  }
  // The slots exist by now: the first edge point already stretched the vector past all the face
  // points.
  for (size_t f = 0; f < in.faces.size(); ++f) out.points[nv + f] = facePoint[f];
  for (size_t f = 0; f < in.faces.size(); ++f) {
    const auto& face = in.faces[f];
    const size_t n = face.size();
    for (size_t k = 0; k < n; ++k) {
      const uint32_t prev = edgePoint[edgeOf(face[(k + n - 1) % n], face[k])];
      const uint32_t next = edgePoint[edgeOf(face[k], face[(k + 1) % n])];
      // Corner, next edge point, face point, previous edge point: this order keeps the winding of
      // the face that is split.
      out.faces.push_back({face[k], next, uint32_t(nv + f), prev});
    }
  }
  return out;
}

}  // namespace

void OdGiVectorizer::subDMesh(const OdDbSubDMesh& e, const Style& s, const Traits& t) {
  Mesh mesh;
  mesh.points = e.vertices;
  const size_t nv = mesh.points.size();
  // The face list: a count, then that many indices of existing vertices; a bad face ends the list.
  for (size_t i = 0; i < e.faceList.size();) {
    const int32_t n = e.faceList[i++];
    // The lower bound is tested first, so a negative count never reaches the unsigned conversion.
    // Comparing with what is left, instead of adding n to i, cannot overflow.
    if (n < 3 || size_t(n) > e.faceList.size() - i) break;
    std::vector<uint32_t> face;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t v = e.faceList[i + size_t(k)];
      if (v < 0 || size_t(v) >= nv) break;
      face.push_back(uint32_t(v));
    }
    // Steps over the whole face even when a bad index cut the reading short, so the next count is
    // read from its right place. Such a face is dropped and the ones after it are still taken.
    i = i + size_t(n);
    if (face.size() == size_t(n)) mesh.faces.push_back(std::move(face));
  }
  if (mesh.faces.empty()) return;
  size_t faces = mesh.faces.size();
  for (int level = 0; level < std::min(e.subdivisionLevel, 4); ++level) {
    size_t corners = 0;
    for (const auto& f : mesh.faces) corners = corners + f.size();
    // The corners are the number of faces the next step would make, so the limit holds before the
    // work is done: 20000 quads have 80000 corners and stay as they are.
    if (corners > kMaxSubdividedFaces || faces > kMaxSubdividedFaces) break;
    mesh = subdivide(mesh);
    faces = mesh.faces.size();
  }
  // Every edge once.
  std::vector<Edge> edges;
  for (const auto& f : mesh.faces)
    for (size_t k = 0; k < f.size(); ++k) edges.push_back(edgeOf(f[k], f[(k + 1) % f.size()]));
  std::sort(edges.begin(), edges.end());
  // unique drops only neighbours that are equal, hence the sort. A cube's 24 face sides come down
  // to 12 edges.
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  const OdGeMatrix3d& m = t.xform;
  for (const auto& [a, b] : edges) polyline(s, {m * mesh.points[a], m * mesh.points[b]}, false);
}

void OdGiVectorizer::mline(const OdDbMline& e, const Style& s, const Traits& t) {
  const size_t nv = e.vertices.size();
  if (nv < 2) return;
  auto style = e.style.openAs<OdDbMlineStyle>();
  // Without a style the longest parameter list among the vertices gives the number of elements.
  // The flags are then 0 and lo equals hi, so only the element lines are drawn.
  size_t elements = style ? style->elements.size() : 0;
  if (!style)
    for (const auto& v : e.vertices) elements = std::max(elements, v.elementParams.size());
  if (elements == 0 || elements > 1024) return;
  const OdGeMatrix3d& m = t.xform;
  auto at = [&](size_t v, size_t i) { return m * e.elementPoint(v, i); };
  // Element colours and linetypes: by layer the entity's layer's, by block the entity's own.
  const auto* layer = s.layer && s.layer->object ? dynamic_cast<const OdDbLayerTableRecord*>(s.layer->object.get()) : nullptr;
  auto colorOf = [&](const OdCmColor& c) {
    if (c.isByColor()) return OdGiColor::rgb(c.rgb());
    if (c.isByLayer() && layer) {
      if (layer->color.isByColor()) return OdGiColor::rgb(layer->color.rgb());
      const int i = layer->color.colorIndex();
      // A layer colour index outside 1 to 255 becomes 7, whereas an element's own falls back to
      // the entity's colour below.
      return OdGiColor::index(i >= 1 && i <= 255 ? i : 7);
    }
    const int i = c.colorIndex();
    return i >= 1 && i <= 255 ? OdGiColor::index(i) : s.color;
  };
  // The outermost elements by offset: they take the fill and the outer caps.
  size_t lo = 0, hi = 0;
  if (style)
    for (size_t i = 1; i < elements; ++i) {
      if (style->elements[i].offset < style->elements[lo].offset) lo = i;
      if (style->elements[i].offset > style->elements[hi].offset) hi = i;
    }
  const bool closed = e.isClosed();
  const int flags = style ? style->flags : 0;
  if ((flags & OdDbMlineStyle::kFillOn) && lo != hi) {
    // One loop runs out along lo and back along hi. A closed line repeats vertex 0 on both sides,
    // so the band is cut open at that vertex and needs no separate hole: 4 vertices make 10
    // points.
    std::vector<OdGePoint3d> loop;
    for (size_t v = 0; v < nv; ++v) loop.push_back(at(v, lo));
    if (closed) loop.push_back(at(0, lo));
    if (closed) loop.push_back(at(0, hi));
    for (size_t v = nv; v-- > 0;) loop.push_back(at(v, hi));
    Style fill = s;
    fill.color = colorOf(style->fillColor);
    polygon(fill, {loop});
  }
  for (size_t i = 0; i < elements; ++i) {
    Style es = s;
    if (style) {
      const auto& el = style->elements[i];
      es.color = colorOf(el.color);
      const OdDbStub* lt = el.linetype.stub();
      // From here a null linetype, or the by-block one, leaves the entity's linetype in es. A
      // record without dashes sets null instead.
      if (lt == m_byLayerLinetype) lt = layer ? layer->linetype.stub() : nullptr;
      if (lt && lt != m_byBlockLinetype) {
        const auto* rec = lt->object ? dynamic_cast<const OdDbLinetypeTableRecord*>(lt->object.get()) : nullptr;
        es.linetype = rec && !rec->dashes.empty() ? rec : nullptr;
      }
    }
    std::vector<OdGePoint3d> path;
    for (size_t v = 0; v < nv; ++v) path.push_back(at(v, i));
    polyline(es, path, closed);
  }
  // An open line gets these only at its inner vertices, the ends being left to the caps: of 4
  // vertices, 1 and 2.
  if (flags & OdDbMlineStyle::kShowMiters)
    for (size_t v = closed ? 0 : 1; v < (closed ? nv : nv - 1); ++v) polyline(s, {at(v, lo), at(v, hi)}, false);
  if (closed || lo == hi) return;
  // Caps: a square line across, an outer arc round the outermost pair, inner arcs round the pairs within.
  auto cap = [&](size_t v, bool start) {
    const int square = start ? OdDbMlineStyle::kStartSquareCap : OdDbMlineStyle::kEndSquareCap;
    const int round = start ? OdDbMlineStyle::kStartRoundCap : OdDbMlineStyle::kEndRoundCap;
    const int inner = start ? OdDbMlineStyle::kStartInnerArcs : OdDbMlineStyle::kEndInnerArcs;
    if (e.flags & (start ? OdDbMline::kSuppressStartCaps : OdDbMline::kSuppressEndCaps)) return;
    if (flags & square) polyline(s, {at(v, lo), at(v, hi)}, false);
    // Points away from the line at either end. The last segment starts at vertex nv - 2, so the
    // end cap takes its direction from there.
    OdGeVector3d out = m * (start ? -e.vertices[0].direction : e.vertices[nv - 2].direction);
    if (out.isZeroLength()) return;
    out.normalize();
    auto arc = [&](size_t a, size_t b) {
      const OdGePoint3d pa = at(v, a), pb = at(v, b);
      const OdGePoint3d c = pa + (pb - pa) * 0.5;
      const double r = pa.distanceTo(pb) / 2;
      // Coinciding points give no arc; written this way, the test also turns away a NaN radius.
      if (!(r > 0)) return;
      std::vector<OdGePoint3d> pts;
      // A half turn from pa to pb about their middle, bulging outwards by r.
      odgiArcPoints(c, pa - c, out * r, 0, kPi, pts);
      polyline(s, pts, false);
    };
    if (flags & round) arc(lo, hi);
    if ((flags & inner) && style) {
      // The style's elements need not be in order of offset, so indices are sorted and the
      // elements themselves stay put.
      std::vector<size_t> order(elements);
      for (size_t i = 0; i < elements; ++i) order[i] = i;
      std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return style->elements[a].offset < style->elements[b].offset; });
      // Pairs from the outside in, the outermost left out. Six elements give 1 with 4 and 2 with
      // 3; five give 1 with 3, and the middle one gets no arc.
      for (size_t k = 1; k + 1 < elements - k; ++k) arc(order[k], order[elements - 1 - k]);
    }
  };
  cap(0, true);
  cap(nv - 1, false);
}
