/*
 * Turns database entities into the primitives of a display list: polylines, paths with arcs,
 * polygons, text runs, images and placed blocks. A top-level entity passes through vectorizeEntity
 * and recordEntity into entity(), which resolves its style, maps its geometry with the traits'
 * transform and branches by kind; blocks lead back into entity() with child traits. At the bottom,
 * pushPolyline, pushPath, polygon and text test coordinates and the walk's budget before they
 * append. Primitives refer to points, arcs, loops and texts by index ranges, so a range's start is
 * read before its data is appended and nothing else may append in between. The output list, the
 * block walk and the lookup caches are shared by the methods.
 */
#include "kit/gs/GiVectorizer.h"
#include "kit/GeAbs.h"
#include "kit/db/GeOcs.h"
#include "kit/dxf/CodePage.h"
#include "kit/gs/GiMTextLayout.h"
#include "kit/HostAppServices.h"
#include "kit/gs/GsPalette.h"
#include <algorithm>
#include <optional>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <new>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Segments of a full circle; arcs take their share (at least 4). Fine enough to look round on screen
// at any zoom a viewer reaches (under a pixel of error for radii below 1000 pixels).
constexpr int kCircleSegments = 128;
// Limit on the pattern elements estimated along one path in polyline(); above it the path is drawn
// solid. A path of 1000 units with a period of 0.1 and 4 dashes gives 1000 / 0.1 * 4 = 40000,
// which is over the limit.
constexpr size_t kMaxDashes = 20000;
// Lines that one hatch may draw over its pattern families together. hatch() takes each family's
// lines from this number and skips a family whose lines exceed what is left.
constexpr int kMaxHatchLines = 4000;

// The by-layer value is replaced before the by-block one, so a layer whose own value is by block
// still ends at the block's lineweight. A negative value left after both steps becomes 25, so the
// result is never negative.
int16_t lineWeightOf(int16_t lw, int16_t byLayer, int16_t byBlock) {
  if (lw == OdDb::kLnWtByLayer) lw = byLayer;
  if (lw == OdDb::kLnWtByBlock) lw = byBlock;
  if (lw < 0) lw = 25;  // the default lineweight, 0.25 mm
  return lw;
}

// Null for a null stub, for a stub without an object and for an object of another type. Erased
// objects are returned too, unlike in entityOf below.
template <class T>
const T* stubAs(OdDbStub* s) {
  return s && s->object ? dynamic_cast<const T*>(s->object.get()) : nullptr;
}

// The entity an id names, unless erased; objects stay where they are for the database's life.
const OdDbEntity* entityOf(const OdDbObjectId& id) {
  const OdDbObject* o = id.stub() ? id.stub()->object.get() : nullptr;
  // The static_cast checks nothing itself, so isEntity() has to be tested before it.
  return o && !o->isErased() && o->isEntity() ? static_cast<const OdDbEntity*>(o) : nullptr;
}

// A block's entities in drawing order: the stored order itself unless a sort table may reorder them (erased and
// missing entities are left to the caller, as odDbEntitiesInDrawOrder leaves them out).
const OdDbObjectIdArray& entitiesInDrawOrder(const OdDbBlockTableRecord& btr, OdDbObjectIdArray& sorted) {
  // The result refers either to the record's own array or to the caller's `sorted`. The caller
  // must therefore keep `sorted` alive, and leave the record's entities unchanged, while it uses
  // the result.
  if (btr.extensionDictionary().isNull()) return btr.entityIds;
  sorted = odDbEntitiesInDrawOrder(btr);
  return sorted;
}

// From the coordinates of an entity's plane to world: the block's transform alone for the world plane (a product
// with the identity would give it too, at the cost of one).
OdGeMatrix3d planeTransform(const OdGeMatrix3d& xform, const OdGeVector3d& normal) {
  // The length of the normal does not matter here: (0,0,1) and (0,0,5) both mean the world plane.
  // A normal of (0,0,-1) is a mirrored plane and takes the product below.
  if (normal.x == 0 && normal.y == 0 && normal.z > 0) return xform;
  return xform * OdGeMatrix3d::planeToWorld(normal);
}

// Rejects NaN and infinity in the three coordinates, and x or y of 1e15 and more; z has no limit
// of size. The push functions use this to drop geometry before it reaches the list.
bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && odGeAbs(p.x) < 1e15 && odGeAbs(p.y) < 1e15; }
}  // namespace

// Circle of the bulged segment from a to b; false, with the outputs untouched, when the segment is
// straight, has no length or has a non-finite bulge. For a = (0,0), b = (2,0) and bulge 0.4142 the
// sweep is 4 * atan(0.4142) = 90 degrees, the radius 2 / (2 * sin 45) = 1.414, the centre (1,1)
// and the start -135 degrees, so a positive bulge runs counterclockwise and bows to the right of
// the chord.
bool odgiBulgeArc(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, OdGePoint2d& center, double& radius, double& start,
                  double& sweep) {
  double d = a.distanceTo(b);
  if (odGeAbs(bulge) < 1e-9 || d < 1e-12 || !std::isfinite(bulge)) return false;
  // At 1000 the sweep is already within 0.004 radians of a full turn. The limit keeps the sine in
  // the next division away from zero: the radius can reach about 250 chord lengths and no more.
  bulge = std::max(-1e3, std::min(1e3, bulge));
  sweep = 4 * std::atan(bulge);  // signed included angle
  radius = d / (2 * std::sin(odGeAbs(sweep) / 2));
  OdGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
  OdGeVector2d ab = (b - a).normal();
  OdGeVector2d left(-ab.y, ab.x);
  // Beyond half a turn the cosine is negative, which moves the centre to the other side of the
  // chord without a separate case for large arcs.
  double h = radius * std::cos(sweep / 2);  // centre offset from the chord midpoint, towards the left for ccw
  center = mid + left * (bulge > 0 ? h : -h);
  start = std::atan2(a.y - center.y, a.x - center.x);
  return true;
}

// Appends the points after a, not a itself, so the caller must already have put a in the list.
// Calls made one after the other along a polyline then give each vertex once. A straight segment
// adds just b.
void odgiBulgePoints(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, std::vector<OdGePoint2d>& out) {
  OdGePoint2d c;
  double r, a0, theta;
  if (!odgiBulgeArc(a, b, bulge, c, r, a0, theta)) { out.push_back(b); return; }
  // A half circle gets 0.5 * 128 = 64 pieces; a very flat arc still gets 2, so that its middle
  // point shows the bow.
  int n = std::max(2, int(std::ceil(odGeAbs(theta) / (2 * kPi) * kCircleSegments)));
  for (int i = 1; i <= n; ++i) {
    double t = a0 + theta * i / n;
    out.emplace_back(c.x + r * std::cos(t), c.y + r * std::sin(t));
  }
  // Replaces the last computed point by b itself, so that rounding in the sine and cosine leaves
  // no gap to the next segment.
  out.back() = b;
}

// Appends n + 1 points with both ends included, so a full turn repeats its first point and a
// caller that closes the path must drop it. The axes carry the radii and need not be equal or
// perpendicular, which lets ellipses and circles distorted by a block's transform use the same
// code. A negative sweep runs clockwise.
void odgiArcPoints(const OdGePoint3d& c, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, double start, double end,
                   std::vector<OdGePoint3d>& out) {
  double sweep = end - start;
  if (!std::isfinite(sweep)) return;
  int n = std::max(4, int(std::ceil(odGeAbs(sweep) / (2 * kPi) * kCircleSegments)));
  // Angles that span many turns stop at 512 segments, the number that four full turns need.
  n = std::min(n, kCircleSegments * 4);
  for (int i = 0; i <= n; ++i) {
    double t = start + sweep * i / n;
    out.push_back(c + xAxis * std::cos(t) + yAxis * std::sin(t));
  }
}

// Samples a B-spline, or a rational one, by de Boor's scheme at equal parameter steps. It needs
// exactly control points + degree + 1 knots in non-descending order; otherwise it returns false
// before touching `out`, and spline() and hatchLoops use that to fall back to other points.
bool odgiSplinePoints(int degree, const std::vector<double>& knots, const std::vector<OdGePoint3d>& ctrl,
                      const std::vector<double>& weights, std::vector<OdGePoint3d>& out) {
  size_t n = ctrl.size();
  if (degree < 1 || degree > 12 || n < size_t(degree) + 1 || knots.size() != n + size_t(degree) + 1) return false;
  // Weights count only when there is one for each control point; with any other number the curve
  // is computed as non-rational.
  bool rational = weights.size() == n;
  // The curve exists between these two knots only; outside them too few basis functions overlap.
  // For a cubic with 4 control points and knots 0 0 0 0 1 1 1 1 the range is knots[3] = 0 to
  // knots[4] = 1.
  double t0 = knots[size_t(degree)], t1 = knots[n];
  if (!(t1 > t0) || !std::isfinite(t0) || !std::isfinite(t1)) return false;
  for (size_t i = 1; i < knots.size(); ++i) if (knots[i] < knots[i - 1]) return false;
  // Sixteen steps for each knot span, between 16 and 2000 in total: a cubic with 10 control points
  // has 7 spans and gets 112 steps, which is 113 points.
  int steps = int(std::min<size_t>(2000, std::max<size_t>(16, (n - degree) * 16)));
  std::vector<double> hx(size_t(degree) + 1), hy(hx.size()), hz(hx.size()), hw(hx.size());
  for (int s = 0; s <= steps; ++s) {
    double t = t0 + (t1 - t0) * s / steps;
    // Finds the knot span that holds t. The test k + 1 < n stops it at the last span when t equals
    // t1, so that the control points k - degree to k stay inside the array.
    size_t k = size_t(degree);
    while (k + 1 < n && knots[k + 1] <= t) ++k;
    for (int j = 0; j <= degree; ++j) {
      const OdGePoint3d& p = ctrl[k - degree + j];
      double w = rational ? weights[k - degree + j] : 1.0;
      hx[j] = p.x * w; hy[j] = p.y * w; hz[j] = p.z * w; hw[j] = w;
    }
    // j runs downwards because each value is built from its own and its left neighbour's value of
    // the previous round; counting upwards would read a neighbour that this round has already
    // overwritten.
    for (int r = 1; r <= degree; ++r)
      for (int j = degree; j >= r; --j) {
        size_t i = k - degree + j;
        double den = knots[i + degree - r + 1] - knots[i];
        // A repeated knot gives an interval of zero length; a = 0 then takes the left neighbour
        // instead of dividing by zero.
        double a = den > 0 ? (t - knots[i]) / den : 0;
        hx[j] = (1 - a) * hx[j - 1] + a * hx[j];
        hy[j] = (1 - a) * hy[j - 1] + a * hy[j];
        hz[j] = (1 - a) * hz[j - 1] + a * hz[j];
        hw[j] = (1 - a) * hw[j - 1] + a * hw[j];
      }
    // Back from weighted to plain coordinates. A weight sum of zero divides by 1 instead.
    double w = hw[degree] != 0 ? hw[degree] : 1;
    out.emplace_back(hx[degree] / w, hy[degree] / w, hz[degree] / w);
  }
  return true;
}

// Layers and fonts that the list already holds are entered in the maps, so a list begun elsewhere
// can be continued with its indices kept and without double entries.
OdGiVectorizer::OdGiVectorizer(const OdDbDatabase& db, OdGiDisplayList& out) : m_db(db), m_out(out) {
  for (size_t i = 0; i < out.layers.size(); ++i) m_layerIndices.emplace(out.layers[i], uint32_t(i));
  for (size_t i = 0; i < out.fonts.size(); ++i)
    m_fontIndices.emplace(std::make_tuple(out.fonts[i].typeface.str(), out.fonts[i].bold, out.fonts[i].italic), uint32_t(i));
  // styleOf compares entity layers with this stub: an entity on this layer inside a block takes
  // the layer of the reference.
  m_layer0 = db.getLayerZeroId().stub();
  // Looked up by name in their table: once, not for every entity.
  m_byLayerLinetype = db.getLinetypeByLayerId().stub();
  m_byBlockLinetype = db.getLinetypeByBlockId().stub();
}

const OdDbLayerTableRecord* OdGiVectorizer::layerRecord(OdDbStub* layer) const { return m_layers.of(layer); }

void OdGiVectorizer::vectorizeBlock(OdDbObjectId blockId) {
  auto btr = blockId.openAs<OdDbBlockTableRecord>();
  if (!btr) return;
  // `order` may refer to this array, so it has to live until vectorizeEntities returns.
  OdDbObjectIdArray sorted;
  const OdDbObjectIdArray& order = entitiesInDrawOrder(*btr, sorted);
  vectorizeEntities(blockId, *btr, order, 0, order.size());
}

// Draws order[begin, end) as top-level entities, so a block can be drawn in separate ranges; an
// end beyond the array is cut back to its size.
void OdGiVectorizer::vectorizeEntities(OdDbObjectId blockId, const OdDbBlockTableRecord& btr, const OdDbObjectIdArray& order,
                                       size_t begin, size_t end) {
  // A block inserted into itself (model space too) is drawn once, not again inside itself.
  OdDbBlockWalk::Enter in(m_walk, blockId);
  if (!in) return;
  // The extra budget counts the whole block's entities even when only a range of them is drawn.
  // reserveFor reckons with the same allowance for each entity.
  m_walk.allow(kWorkPerEntity * btr.entityIds.size());
  // Joined once for the range, not for every entity: a thread-local costs a runtime call on Windows.
  OdDbBlockWalk::Join join(m_walk);
  // Puts m_joined back to its former value on every way out, exceptions included. recordEntity
  // reads the flag to decide whether it must join the walk itself.
  struct Joined {
    bool& flag;
    const bool before;
    ~Joined() { flag = before; }
  } joined{m_joined, m_joined};
  m_joined = true;
  const size_t stop = std::min(end, order.size());
  for (size_t i = begin; i < stop; ++i) {
    odDbPrefetchObjects(order.data(), i, stop);
    if (const OdDbEntity* e = entityOf(order[i])) vectorizeEntity(*e);
  }
}

namespace {
// What a block's entities are expected to add to a display list.
struct ListEstimate {
  // Each count stays at or below kCap, so that adding two never wraps.
  static constexpr size_t kCap = OdGiVectorizer::kMaxPoints * 4;
  size_t primitives = 0, points = 0, arcs = 0, texts = 0;
  void add(const ListEstimate& o) {
    primitives = std::min(primitives + o.primitives, kCap);
    points = std::min(points + o.points, kCap);
    arcs = std::min(arcs + o.arcs, kCap);
    texts = std::min(texts + o.texts, kCap);
  }
};

// By entity kind; references count their block once for every reference (each one is drawn), nested blocks a
// few levels deep. Estimates saturate rather than wrap: they only size a reservation.
// With shared definitions, a top-level reference adds its block's content only the first time.
ListEstimate estimateBlock(const OdDbObjectId* ids, size_t numIds, std::unordered_map<const OdDbStub*, ListEstimate>& known,
                           int depth, bool shared) {
  ListEstimate est;
  for (size_t i = 0; i < numIds; ++i) {
    odDbPrefetchObjects(ids, i, numIds);
    const OdDbEntity* e = entityOf(ids[i]);
    if (!e) continue;
    ++est.primitives;
    switch (e->entityKind()) {
      case OdDbEntityKind::kLine: case OdDbEntityKind::kRay: case OdDbEntityKind::kXline: est.points += 2; break;
      // These numbers follow what curve() records without a linetype: a full curve is one start
      // point with one arc, and an open arc is two end points with one arc.
      case OdDbEntityKind::kCircle: case OdDbEntityKind::kEllipse: est.points += 1; est.arcs += 1; break;
      case OdDbEntityKind::kArc: est.points += 2; est.arcs += 1; break;
      case OdDbEntityKind::kPolyline: {
        // One point for each vertex and one arc for each bulge, as lwpolyline writes them when
        // there is no width and no linetype.
        const auto& v = static_cast<const OdDbPolyline*>(e)->vertices;
        est.points += v.size();
        for (const auto& x : v) est.arcs += x.bulge != 0;
        break;
      }
      case OdDbEntityKind::kText: case OdDbEntityKind::kAttribute: case OdDbEntityKind::kMText: est.texts += 1; break;
      case OdDbEntityKind::kAttributeDefinition:  // drawn at the top level only
        // Takes back the primitive counted before the switch, because a nested definition draws
        // nothing.
        if (depth > 0) --est.primitives;
        else est.texts += 1;
        break;
      case OdDbEntityKind::kBlockReference: {
        const auto* r = static_cast<const OdDbBlockReference*>(e);
        // Only attributes that draw: the step after an open erases those it turned into texts, which the block's
        // own count of texts already holds (a reservation of a few hundred thousand runs too many would be given
        // back by a copy of the whole vector).
        size_t attributes = 0;
        for (const auto& a : r->attributeIds) attributes += a.isValid() && !a.isErased();
        est.primitives += attributes;
        est.texts += attributes;
        const OdDbStub* def = r->blockRecord.stub();
        auto it = known.find(def);
        const bool first = it == known.end();
        // Deeper than four levels a block not yet known adds nothing; one already estimated is
        // still counted from the map.
        if (first && depth < 4) {
          known[def] = ListEstimate();  // a block inside itself counts as empty
          if (auto inner = r->blockRecord.openAs<OdDbBlockTableRecord>()) known[def] = estimateBlock(inner->entityIds.data(), inner->entityIds.size(), known, depth + 1, false);
          // The recursive call may have added entries and rehashed the map, which makes old
          // iterators invalid, so the entry is looked up again.
          it = known.find(def);
        }
        // With sharing, a repeated top-level reference draws a single instance primitive, which is
        // already counted above. Nested references are drawn out in full each time, so they add
        // the block's contents every time.
        if (it != known.end() && (first || !shared || depth > 0)) est.add(it->second);
        break;
      }
      case OdDbEntityKind::kHatch: {
        // A solid fill of straight polyline loops is one polygon of their points, each loop closed on its first point
        // again; anything else a fill or a few pattern lines.
        const auto* h = static_cast<const OdDbHatch*>(e);
        bool straight = h->solidFill && !h->gradient;
        size_t fill = 0;
        for (const auto& loop : h->loops) {
          straight = straight && loop.isPolyline();
          for (double b : loop.bulges) straight = straight && b == 0;
          fill += loop.points.size() + 1;
        }
        est.points += straight ? fill : 8;
        break;
      }
      default: est.primitives += 1; est.points += 8; break;  // the rest: a guess
    }
    // Once either count is at the limit of a list, further entities could not raise the
    // reservation.
    if (est.primitives >= OdGiVectorizer::kMaxPoints || est.points >= OdGiVectorizer::kMaxPoints) break;
  }
  est.add(ListEstimate());  // within the cap
  return est;
}
}  // namespace

void OdGiVectorizer::reserveFor(const OdDbBlockTableRecord& btr) { reserveFor(btr.entityIds.data(), btr.entityIds.size()); }

// Makes room on top of what the list already holds, so that drawing n top-level entities seldom
// has to move the arrays. The estimates need not be exact: too low means later growth, too high
// only unused memory.
void OdGiVectorizer::reserveFor(const OdDbObjectId* ids, size_t n) {
  std::unordered_map<const OdDbStub*, ListEstimate> known;
  const ListEstimate est = estimateBlock(ids, n, known, 0, m_shareBlocks);
  // Within what the walk may draw (each primitive costs it work) and what a list may hold.
  const uint64_t work = OdDbBlockWalk::kDefaultBudget + kWorkPerEntity * uint64_t(n);
  // The n of this lambda is the count being bounded and hides the number of entities outside it.
  auto bounded = [&](size_t n, uint64_t limit) { return size_t(std::min<uint64_t>({uint64_t(n), limit, kMaxPoints})); };
  try {
    m_out.entities.reserve(m_out.entities.size() + n);
    m_out.primitives.reserve(m_out.primitives.size() + bounded(est.primitives, work));
    m_out.points.reserve(m_out.points.size() + bounded(est.points, kMaxPoints));
    m_out.arcs.reserve(m_out.arcs.size() + bounded(est.arcs, work));
    // Each text costs kTextWork of the budget, so no more than work / kTextWork of them can be
    // drawn however many were counted.
    m_out.texts.reserve(m_out.texts.size() + bounded(est.texts, work / kTextWork));
  } catch (const std::bad_alloc&) {
    // only a head start: the list grows as it goes
  }
}

// recordEntity deals with a lack of memory while drawing; what arrives here comes from the
// bookkeeping after it, when the primitives are in the list but no entity record covers them yet.
// They are cut off again so that primitives and records stay in step.
void OdGiVectorizer::vectorizeEntity(const OdDbEntity& ent) {
  if (m_walk.exhausted()) return;
  const size_t primitives = m_out.primitives.size();
  try {
    recordEntity(ent);
  } catch (const std::bad_alloc&) {
    // No memory left for the list: the entity's part goes (shrinking allocates nothing), what the list holds is drawn.
    m_out.primitives.resize(primitives);
    // These three lists describe only the entity being recorded. Left filled, they would exclude
    // ranges from the extents of the next one.
    m_unboundedPoints.clear();
    m_definitionPoints.clear();
    m_definitionArcs.clear();
    m_walk.stop();
    m_out.truncated = true;
  }
}

// Notes how long the arrays are, draws the entity, and takes what was appended as its part of the
// list. Its extents are then built from those points and arcs, except the excluded ranges. An
// entity that gave no primitive gets no record.
void OdGiVectorizer::recordEntity(const OdDbEntity& ent) {
  OdGiEntityRecord rec;
  rec.id = ent.objectId().stub();
  rec.owned = rec.id && rec.id->object.get() == static_cast<const OdRxObject*>(&ent);  // only what the database owns
  rec.firstPrimitive = uint32_t(m_out.primitives.size());
  size_t firstPoint = m_out.points.size(), firstArc = m_out.arcs.size();
  Traits t;
  // The layer of the top-level entity travels unchanged through childTraits into nested blocks;
  // here it goes into the entity's record.
  t.outerLayer = ent.layerId().stub();
  try {
    std::optional<OdDbBlockWalk::Join> join;
    // Joins only when vectorizeEntities has not done so for its whole range.
    if (!m_joined) join.emplace(m_walk);
    entity(ent, t);
  } catch (const std::bad_alloc&) {
    m_walk.stop();  // no memory left for the list: what it holds is drawn
  } catch (const std::exception&) {
    ++m_out.failures;  // skip what could not be drawn; keep what it already gave
  }
  if (m_walk.exhausted()) m_out.truncated = true;
  rec.numPrimitives = uint32_t(m_out.primitives.size()) - rec.firstPrimitive;
  // Ranges may have been noted even though no primitive came out, for example by a shared block
  // with no drawable contents, so they are cleared here as well.
  if (rec.numPrimitives == 0) {
    m_unboundedPoints.clear();
    m_definitionPoints.clear();
    m_definitionArcs.clear();
    return;
  }
  // Construction lines and rays are left out of the extents, as zoom to extents and printing expect; so are the
  // points of shared definitions, which stand where the block puts them, not where this reference does.
  rec.unbounded = !m_unboundedPoints.empty();
  // rec.unbounded has to be read before this line. The ranges of shared definitions join the same
  // list from here on, and an entity that merely built a definition would otherwise count as
  // unbounded.
  m_unboundedPoints.insert(m_unboundedPoints.end(), m_definitionPoints.begin(), m_definitionPoints.end());
  std::sort(m_unboundedPoints.begin(), m_unboundedPoints.end());
  // An empty range at the end lets the loop below also take the points after the last excluded
  // one. With points from 10, a total of 20 and [14,16) excluded, it adds 10 to 13, moves on to 16
  // and adds 16 to 19.
  m_unboundedPoints.emplace_back(m_out.points.size(), m_out.points.size());
  OdGeExtents3d extents;
  size_t from = firstPoint;
  for (const auto& [begin, end] : m_unboundedPoints) {
    for (size_t i = from; i < begin; ++i) extents.addPoint(m_out.points[i]);
    // The maximum keeps the position from moving back when a range ends before one already
    // handled.
    from = std::max(from, end);
  }
  m_unboundedPoints.clear();
  // These ranges were noted as the arc array grew, so they are in order already and need no sort.
  m_definitionArcs.emplace_back(m_out.arcs.size(), m_out.arcs.size());
  from = firstArc;
  for (const auto& [begin, end] : m_definitionArcs) {
    // An arc can bow out beyond its end points, which are all that the point list knows of it, so
    // its own extents are added.
    for (size_t i = from; i < begin; ++i) odgiAddArcExtents(m_out.arc(i), extents);
    from = std::max(from, end);
  }
  m_definitionPoints.clear();
  m_definitionArcs.clear();
  const uint32_t outerLayer = layerIndex(t.outerLayer);
  // Texts and instances have no entries of their own in the point list, so the loops above missed
  // them; their extents are taken from the primitives.
  for (uint32_t i = 0; i < rec.numPrimitives; ++i) {
    const auto& p = m_out.primitives[rec.firstPrimitive + i];
    if (p.kind == OdGiPrimitive::kText || p.kind == OdGiPrimitive::kInstance) m_out.addExtents(p, extents);
  }
  m_out.addEntity(rec, extents, outerLayer);
  m_out.extents.addExt(extents);
}

// Resolves layer, colour, lineweight and linetype to final values. The layer comes first because
// the by-layer values of the others are read from its record, and that may be the layer inherited
// from a block reference.
OdGiVectorizer::Style OdGiVectorizer::styleOf(const OdDbEntity& ent, const Traits& t) const {
  Style s;
  OdDbStub* layer = ent.layerId().stub();
  // An entity on layer 0, or without a layer, takes the layer of the block reference it is drawn
  // for, if there is one. Otherwise it keeps its own layer, and one without any falls back to
  // layer 0.
  if (!layer || layer == m_layer0) layer = t.blockLayer ? t.blockLayer : (layer ? layer : m_layer0);
  s.layer = layer;
  const auto* lr = layerRecord(layer);
  const OdCmColor& c = ent.color();
  // An index outside 1 to 255 gives colour 7, so a layer record with an index of 256 does not lead
  // to another lookup.
  auto fromColor = [&](const OdCmColor& col) -> OdGiColor {
    if (col.isByColor()) return OdGiColor::rgb(col.rgb());
    int i = col.colorIndex();
    if (i >= 1 && i <= 255) return OdGiColor::index(i);
    return OdGiColor::index(7);
  };
  if (c.isByLayer()) s.color = lr ? fromColor(lr->color) : OdGiColor::index(7);
  else if (c.isByBlock()) s.color = t.blockColor;
  else s.color = fromColor(c);
  s.lineWeight = lineWeightOf(ent.lineWeight(), lr ? int16_t(lr->lineWeight()) : int16_t(25), t.blockLineWeight);
  OdDbStub* lt = ent.linetypeId().stub();
  OdDbStub* byLayer = m_byLayerLinetype;
  OdDbStub* byBlock = m_byBlockLinetype;
  // By layer is replaced before by block, so a layer whose linetype is by block ends at the
  // block's linetype.
  if (!lt || lt == byLayer) lt = lr ? lr->linetype.stub() : nullptr;
  if (lt == byBlock) lt = t.blockLinetype;
  const auto* ltr = m_linetypes.of(lt);
  // Set only for a linetype with dashes. A continuous one leaves the style without a linetype, and
  // curves can then stay arcs.
  if (ltr && !ltr->dashes.empty()) s.linetype = ltr;
  double ents = ent.linetypeScale() > 0 && std::isfinite(ent.linetypeScale()) ? ent.linetypeScale() : 1;
  double lts = m_db.getLTSCALE() > 0 && std::isfinite(m_db.getLTSCALE()) ? m_db.getLTSCALE() : 1;
  // The points are already in world units when the pattern is laid along them, so the scale of the
  // transform belongs in the pattern as well. An entity scale of 2, a drawing scale of 0.5 and a
  // block scaled by 10 give 10, so a dash of 0.25 comes out 2.5 long.
  s.ltScale = ents * lts * t.xformScale;
  return s;
}

// What the contents of a block inherit from the reference `ref`, with by-layer and by-block
// already resolved at its level. Nested references repeat this level by level, so a by-block
// colour finds the nearest reference outside it.
OdGiVectorizer::Traits OdGiVectorizer::childTraits(const OdDbEntity& ref, const Traits& t, const OdGeMatrix3d& blockToWorld) const {
  Style s = styleOf(ref, t);
  Traits c;
  c.setXform(blockToWorld);
  c.blockColor = s.color;
  c.blockLayer = s.layer;
  // The linetype is resolved a second time because the style keeps a record only when it has
  // dashes, while the traits need the stub itself, continuous linetypes included.
  OdDbStub* lt = ref.linetypeId().stub();
  if (!lt || lt == m_byLayerLinetype) {
    const auto* lr = layerRecord(s.layer);
    lt = lr ? lr->linetype.stub() : nullptr;
  }
  if (lt == m_byBlockLinetype) lt = t.blockLinetype;
  c.blockLinetype = lt;
  c.blockLineWeight = s.lineWeight;
  c.outerLayer = t.outerLayer;
  // placeBlock shares definitions at depth 0 only, and attribute definitions draw at depth 0 only,
  // so both depend on this count.
  c.depth = t.depth + 1;
  return c;
}

// Draws the contents of a block in place, each entity with the traits inherited from `ref`.
// Nothing is drawn when the walk refuses to enter the block or the id opens no block record.
void OdGiVectorizer::block(OdDbObjectId blockId, const OdDbEntity& ref, const Traits& t, const OdGeMatrix3d& blockToWorld,
                           bool skipAttDefs) {
  OdDbBlockWalk::Enter in(m_walk, blockId);
  if (!in) return;
  auto btr = blockId.openAs<OdDbBlockTableRecord>();
  if (!btr) return;
  Traits c = childTraits(ref, t, blockToWorld);
  OdDbObjectIdArray sorted;
  for (const auto& id : entitiesInDrawOrder(*btr, sorted)) {
    if (m_walk.exhausted()) break;
    const OdDbEntity* e = entityOf(id);
    if (!e) continue;
    if (skipAttDefs && e->entityKind() == OdDbEntityKind::kAttributeDefinition) continue;
    try {
      entity(*e, c);
    } catch (const std::bad_alloc&) {
      throw;  // no entity's fault: the walk ends where the top-level entity is recorded
    } catch (const std::exception&) {
      // One entity that cannot be drawn is counted and passed over, and the rest of the block goes
      // on; the primitives it gave before it failed stay.
      ++m_out.failures;
    }
  }
}

bool OdGiVectorizer::DefinitionKey::operator<(const DefinitionKey& o) const {
  if (block != o.block) return block < o.block;
  if (color != o.color) return color < o.color;
  if (layer != o.layer) return layer < o.layer;
  if (linetype != o.linetype) return linetype < o.linetype;
  if (lineWeight != o.lineWeight) return lineWeight < o.lineWeight;
  // Compares the bytes of the matrix, so two references share a definition only when the numbers
  // are identical. 0.0 and -0.0 count as different, which costs one more definition but changes no
  // picture.
  return std::memcmp(linear, o.linear, sizeof linear) < 0;
}

// Draws a block reference, as an instance of a shared definition when it can and through block()
// otherwise. The key of a definition holds the block, the colour, layer, linetype and lineweight
// its contents inherit, and the transform without its translation. Two references that differ only
// in position therefore use the same primitives with different offsets, while a turned or scaled
// one gets its own definition.
void OdGiVectorizer::placeBlock(OdDbObjectId blockId, const OdDbEntity& ref, const Traits& t, const OdGeMatrix3d& blockToWorld) {
  const auto& e = blockToWorld.entry;
  bool affine = e[3][0] == 0 && e[3][1] == 0 && e[3][2] == 0 && e[3][3] == 1;
  for (int r = 0; r < 3 && affine; ++r)
    for (int c = 0; c < 4; ++c) affine = affine && std::isfinite(e[r][c]);
  // Only top-level references share: what a definition holds is then the same for every reference that uses it.
  if (!m_shareBlocks || t.depth != 0 || !affine) return block(blockId, ref, t, blockToWorld, true);
  OdGeMatrix3d linear = blockToWorld;
  // Taking out the translation makes the keys of references at different places equal; the offset
  // below brings it back for each one.
  linear.entry[0][3] = linear.entry[1][3] = linear.entry[2][3] = 0;
  // The world points of a reference are its block's points under the linear part plus the translation, added last
  // as a whole transform adds it: the shared points moved by the offset are the same numbers.
  const OdGeVector3d offset(e[0][3], e[1][3], e[2][3]);
  const Traits c = childTraits(ref, t, linear);
  DefinitionKey key{blockId.stub(), c.blockColor.raw(), c.blockLayer, c.blockLinetype, c.blockLineWeight, {}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) key.linear[r * 3 + k] = linear.entry[r][k];
  auto found = m_definitions.find(key);
  const bool built = found == m_definitions.end();
  if (built) found = m_definitions.emplace(key, defineBlock(blockId, ref, t, linear)).first;
  const Definition d = found->second;
  // The map keeps the answer "not shared" too, so later references with this key are drawn in
  // place without another attempt to build a definition.
  if (!d.shared) return block(blockId, ref, t, blockToWorld, true);
  // The first reference paid for the definition as it was built; the others pay as much as if they drew it.
  if (!built && !m_walk.visit(d.work)) return;
  // An empty block adds no instance, so its reference may end up with no primitive and no record.
  if (d.numPrimitives == 0) return;
  Style s = styleOf(ref, t);
  // The instance primitive has the style of the reference; the primitives of the definition keep
  // the styles they were drawn with.
  OdGiPrimitive prim = primitive(OdGiPrimitive::kInstance, s);
  prim.firstPart = uint32_t(m_out.instances.size());
  prim.numParts = 1;
  OdGiBlockInstance in;
  in.offset = offset;
  in.firstPrimitive = d.firstPrimitive;
  in.numPrimitives = d.numPrimitives;
  m_out.instances.push_back(in);
  m_out.primitives.push_back(prim);
}

// Draws the block at the end of the ordinary arrays and then moves its primitives to
// blockPrimitives. The points, arcs, loops and texts stay where they were written, so the index
// ranges in the moved primitives remain right.
OdGiVectorizer::Definition OdGiVectorizer::defineBlock(OdDbObjectId blockId, const OdDbEntity& ref, const Traits& t,
                                                       const OdGeMatrix3d& linear) {
  const size_t primitives = m_out.primitives.size(), points = m_out.points.size(), loops = m_out.loopSizes.size(),
               arcs = m_out.arcs.size(), axes = m_out.arcAxes.size(), texts = m_out.texts.size(),
               textChars = m_out.textChars.size(), textExtras = m_out.textExtras.size(), images = m_out.images.size(),
               unbounded = m_unboundedPoints.size();
  // Has to name every array that block contents can append to. Instances are missing because
  // placeBlock adds none below depth 0; styles, layers and fonts may stay, since an entry that no
  // primitive names does no harm.
  auto undo = [&] {
    m_out.primitives.resize(primitives);
    m_out.points.resize(points);
    m_out.loopSizes.resize(loops);
    m_out.arcs.resize(arcs);
    m_out.arcAxes.resize(axes);
    m_out.texts.resize(texts);
    m_out.textChars.resize(textChars);
    m_out.textExtras.resize(textExtras);
    m_out.images.resize(images);
    m_unboundedPoints.resize(unbounded);
  };
  // The difference to this is the cost of the contents, which placeBlock charges again for each
  // later reference.
  const uint64_t spent = m_walk.spent();
  const unsigned failures = m_out.failures;
  try {
    block(blockId, ref, t, linear, true);
  } catch (const std::bad_alloc&) {
    undo();  // nothing of a definition half built stays behind, unmoved
    throw;
  }
  Definition d;
  d.work = m_walk.spent() - spent;
  d.failures = m_out.failures - failures;
  if (m_unboundedPoints.size() != unbounded) {
    // Construction lines are as long as the drawing is wide around where they stand: drawn in place instead.
    undo();
    return d;
  }
  d.shared = true;
  auto span = [](size_t begin, size_t end) { return std::make_pair(uint32_t(begin), uint32_t(end)); };
  d.points = span(points, m_out.points.size());
  d.loops = span(loops, m_out.loopSizes.size());
  d.arcs = span(arcs, m_out.arcs.size());
  d.axes = span(axes, m_out.arcAxes.size());
  d.texts = span(texts, m_out.texts.size());
  d.images = span(images, m_out.images.size());
  d.firstPrimitive = uint32_t(m_out.blockPrimitives.size());
  d.numPrimitives = uint32_t(m_out.primitives.size() - primitives);
  m_out.blockPrimitives.insert(m_out.blockPrimitives.end(), m_out.primitives.begin() + std::ptrdiff_t(primitives),
                               m_out.primitives.end());
  // Only after the copy above. The primitive list is then as long as before, and the next one that
  // placeBlock adds is the instance, so the record of the entity does not cover the contents as
  // well.
  m_out.primitives.resize(primitives);
  // These points lie as if the block stood at the origin, so recordEntity must leave them out; the
  // instance primitive gives the extents at the real place.
  m_definitionPoints.emplace_back(points, m_out.points.size());
  m_definitionArcs.emplace_back(arcs, m_out.arcs.size());
  return d;
}

// Distance a construction line or ray is drawn from its base point: ten times the diagonal of the
// drawing. A diagonal of 500 gives 5000; empty, zero or non-finite extents count as 1000 and give
// 10000; the upper limit is 1e12.
double OdGiVectorizer::infiniteLength() {
  // Measuring the drawing first would write its header, and spend the walk's budget where the serial road spends it.
  if (m_inRange && !m_db.extentsKnown()) {
    m_walk.stop();
    return 1000;
  }
  OdGePoint3d mn = m_db.getEXTMIN(), mx = m_db.getEXTMAX();
  double d = mn.x <= mx.x ? mn.distanceTo(mx) : 0;
  if (!std::isfinite(d) || d <= 0) d = 1000;
  return std::min(d * 10, 1e12);
}

void OdGiVectorizer::entity(const OdDbEntity& ent, const Traits& t) {
  // Invisible and erased entities are sorted out before visit(), so they cost nothing from the
  // budget.
  if (ent.visibility() == OdDb::kInvisible || ent.isErased() || !m_walk.visit()) return;
  Style s = styleOf(ent, t);
  const OdGeMatrix3d& m = t.xform;
  switch (ent.entityKind()) {
    case OdDbEntityKind::kLine: {
      const auto* e = static_cast<const OdDbLine*>(&ent);
      const OdGePoint3d ends[2] = {m * e->start, m * e->end};
      if (s.linetype) polyline(s, {ends[0], ends[1]}, false);
      else pushPolyline(s, ends, 2, false);  // the common case, without a vector for two points
      break;
    }
    case OdDbEntityKind::kPoint: {
      const auto* e = static_cast<const OdDbPoint*>(&ent);
      point(*e, s, t);
      break;
    }
    case OdDbEntityKind::kCircle: {
      const auto* e = static_cast<const OdDbCircle*>(&ent);
      // The two axes span the circle's plane with the radius as their length. Mapped as vectors
      // they take on the scale and shear of the transform, so a circle in a block scaled 2 by 1
      // comes out as an ellipse. The centre is already in the space of the entity and needs no
      // plane transform.
      OdGeVector3d x = odgeom::ocsX(e->normal) * e->radius, y = odgeom::ocsY(e->normal) * e->radius;
      curve(s, m * e->center, m * x, m * y, 0, 2 * kPi, true);
      break;
    }
    case OdDbEntityKind::kArc: {
      const auto* e = static_cast<const OdDbArc*>(&ent);
      OdGeVector3d x = odgeom::ocsX(e->normal) * e->radius, y = odgeom::ocsY(e->normal) * e->radius;
      // The end is raised by full turns until it lies after the start: 350 to 10 degrees becomes
      // 350 to 370, a sweep of 20. Equal angles give a full turn.
      double a0 = e->startAngle, a1 = e->endAngle;
      while (a1 <= a0) a1 += 2 * kPi;
      if (a1 - a0 > 2 * kPi) a1 = a0 + 2 * kPi;
      curve(s, m * e->center, m * x, m * y, a0, a1 - a0, false);
      break;
    }
    case OdDbEntityKind::kEllipse: {
      const auto* e = static_cast<const OdDbEllipse*>(&ent);
      // The minor axis is the normal crossed with the major axis, times the ratio: major (4,0,0),
      // ratio 0.5 and normal +z give (0,2,0).
      OdGeVector3d x = e->majorAxis, y = e->normal.normal().crossProduct(e->majorAxis) * e->radiusRatio;
      double a0 = e->startParam, a1 = e->endParam;
      while (a1 <= a0) a1 += 2 * kPi;
      if (a1 - a0 > 2 * kPi) a1 = a0 + 2 * kPi;
      // Only a sweep within 1e-9 of a full turn is drawn as closed; an open ellipse keeps its two
      // end points.
      bool full = odGeAbs(a1 - a0 - 2 * kPi) < 1e-9;
      curve(s, m * e->center, m * x, m * y, a0, a1 - a0, full);
      break;
    }
    case OdDbEntityKind::kPolyline: {
      const auto* e = static_cast<const OdDbPolyline*>(&ent);
      lwpolyline(*e, s, t);
      break;
    }
    case OdDbEntityKind::kPolylineBase: {
      const auto* e = static_cast<const OdDbPolylineBase*>(&ent);
      polylineBase(*e, s, t);
      break;
    }
    case OdDbEntityKind::kSpline: {
      const auto* e = static_cast<const OdDbSpline*>(&ent);
      spline(*e, s, t);
      break;
    }
    case OdDbEntityKind::kSolid:
    case OdDbEntityKind::kFace: {
      const auto* e = static_cast<const OdDbFaceBase*>(&ent);
      bool face = ent.entityKind() == OdDbEntityKind::kFace;
      // The corners of a face are in the space of the entity, while those of a solid are
      // coordinates in the plane of its normal.
      OdGeMatrix3d toW = face ? m : planeTransform(m, e->normal);
      if (face) {
        OdGePoint3d c[4];
        for (int i = 0; i < 4; ++i) c[i] = toW * e->corners[i];
        for (int i = 0; i < 4; ++i) {
          // Bit i hides the edge from corner i to the next one, so a value of 5 hides the first
          // and the third edge.
          if (e->invisibleEdges & (1 << i)) continue;
          // A triangle has one corner repeated, which gives an edge without length.
          if (c[i] == c[(i + 1) % 4]) continue;
          polyline(s, {c[i], c[(i + 1) % 4]}, false);
        }
      } else {
        // The corners of a solid are stored in zigzag order, so the last two change places to run
        // round the outline; in stored order the shape would cross itself like a bow tie.
        std::vector<OdGePoint3d> q = {toW * e->corners[0], toW * e->corners[1], toW * e->corners[3], toW * e->corners[2]};
        // Equal third and fourth corners mean a triangle, which keeps three points.
        if (q[2] == q[3]) q.pop_back();
        if (m_db.header().fillMode) polygon(s, {q});
        else polyline(s, q, true);
      }
      break;
    }
    case OdDbEntityKind::kAttributeDefinition: {
      const auto* e = static_cast<const OdDbAttributeDefinition*>(&ent);
      if (t.depth == 0 && !e->isInvisible()) {
        // A plain text copied from the definition, with the tag as its contents, so that dbText
        // places the tag exactly where the definition's text stands.
        OdDbText tag(*e);
        tag.text = e->tag;
        dbText(tag, s, t);
      }
      break;
    }
    case OdDbEntityKind::kAttribute: {
      const auto* e = static_cast<const OdDbAttribute*>(&ent);
      if (!e->isInvisible()) dbText(*e, s, t);
      break;
    }
    case OdDbEntityKind::kText: {
      const auto* e = static_cast<const OdDbText*>(&ent);
      dbText(*e, s, t);
      break;
    }
    case OdDbEntityKind::kMText: {
      const auto* e = static_cast<const OdDbMText*>(&ent);
      mtext(*e, s, t);
      break;
    }
    case OdDbEntityKind::kMInsertBlock: {
      const auto* e = static_cast<const OdDbMInsertBlock*>(&ent);
      OdGeMatrix3d bt = e->blockTransform();
      OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(e->normal);
      // Rows and columns are limited to 1 to 1000 each and to 10000 cells together, with the rows
      // giving way: 1000 by 1000 is drawn as 10 rows of 1000 columns.
      int rows = std::max(1, std::min(e->rows, 1000)), cols = std::max(1, std::min(e->columns, 1000));
      if (rows * cols > 10000) rows = std::max(1, 10000 / cols);
      const auto attributes = e->attributes();
      for (int r = 0; r < rows && !m_walk.exhausted(); ++r)
        for (int c = 0; c < cols && !m_walk.exhausted(); ++c) {
          OdGeVector3d off(c * e->columnSpacing, r * e->rowSpacing, 0);
          // The spacing is measured along the turned axes of the insert, so the offset is rotated
          // first and then brought out of the insert's plane. The grid turns with the insert.
          off = plane * (OdGeMatrix3d::rotation(e->rotation, OdGeVector3d::kZAxis) * off);
          const OdGeMatrix3d cell = m * OdGeMatrix3d::translation(off);
          placeBlock(e->blockRecord, ent, t, cell * bt);
          // The attributes stand where the first cell has them; every cell shows them.
          if (!attributes.empty()) {
            Traits a = childTraits(ent, t, cell);
            for (const auto& att : attributes) entity(*att, a);
          }
        }
      break;
    }
    case OdDbEntityKind::kBlockReference: {
      const auto* e = static_cast<const OdDbBlockReference*>(&ent);
      placeBlock(e->blockRecord, ent, t, m * e->blockTransform());
      // Attributes are stored in the space the reference stands in, not in that of the block, so
      // they get m without the block transform. By-block values still come from the reference.
      Traits c = childTraits(ent, t, m);
      if (e->attributeIds.empty()) {
        for (const auto& a : e->attributes()) entity(*a, c);
      } else {
        // the database's attributes, as attributes() would give them, without collecting them first
        for (const auto& id : e->attributeIds)
          if (auto a = id.openAs<OdDbAttribute>()) entity(*a, c);
      }
      break;
    }
    case OdDbEntityKind::kDimension: {
      const auto* e = static_cast<const OdDbDimension*>(&ent);
      // Dimensions, like tables below, go through block() and not placeBlock, so their contents
      // are drawn in place and not shared as instances.
      block(e->blockRecord, ent, t, m * e->blockTransform(), true);
      break;
    }
    case OdDbEntityKind::kTable: {
      const auto* e = static_cast<const OdDbTable*>(&ent);
      block(e->blockRecord, ent, t, m * e->blockTransform(), true);
      break;
    }
    case OdDbEntityKind::kHatch: {
      const auto* e = static_cast<const OdDbHatch*>(&ent);
      hatch(*e, s, t);
      break;
    }
    case OdDbEntityKind::kLeader: {
      const auto* e = static_cast<const OdDbLeader*>(&ent);
      leader(*e, s, t);
      break;
    }
    case OdDbEntityKind::kMLeader: {
      const auto* e = static_cast<const OdDbMLeader*>(&ent);
      mleader(*e, s, t);
      break;
    }
    case OdDbEntityKind::kFcf: {
      const auto* e = static_cast<const OdDbFcf*>(&ent);
      OdGiTextRun r;
      const OdString plain = odMTextPlainText(e->text);
      r.text = plain.str();
      double h = 0.18;
      r.origin = m * e->location;
      // Both directions have the text height as their length. y is the normal crossed with the
      // direction, which keeps the text upright in its own plane.
      r.xDir = m * (e->direction.normal() * h);
      r.yDir = m * (e->normal.normal().crossProduct(e->direction.normal()) * h);
      OdGiMTextFormat fmt;
      fmt.height = h;
      r.estimatedWidth = odgiEstimateTextWidth(fmt, plain.str()) * m.scale();
      r.font = fontIndex(OdString(), false, false);
      text(s, r);
      break;
    }
    case OdDbEntityKind::kViewport: {
      const auto* e = static_cast<const OdDbViewport*>(&ent);
      // The frame of a paper-space viewport; the model it shows is drawn by its own view. A viewport
      // clipped by an entity has that entity for its frame.
      bool clippedByEntity = (e->statusFlags & 0x10000) && !e->clipBoundary.isNull() && e->clipBoundary.openAs<OdDbEntity>();
      // Number 1 is the paper-space view itself, so its frame is not drawn. The frame of the
      // others is drawn without the linetype.
      if (e->number > 1 && e->on && !clippedByEntity) {
        OdGePoint3d c = e->centerPoint;
        double w = e->width / 2, h = e->height / 2;
        polyline(s, {m * (c + OdGeVector3d(-w, -h, 0)), m * (c + OdGeVector3d(w, -h, 0)), m * (c + OdGeVector3d(w, h, 0)),
                     m * (c + OdGeVector3d(-w, h, 0))}, true, false);
      }
      break;
    }
    case OdDbEntityKind::kWipeout: {
      const auto* e = static_cast<const OdDbWipeout*>(&ent);
      OdGePoint3d c[4];
      e->getVertices(c);
      std::vector<OdGePoint3d> q;
      if (e->clipBoundary.size() >= 3) {
        // Boundary points are counted in pixels from the centre of the upper-left pixel with y
        // down, while vVector points up; hence the half pixel and the turn by size.y. For a size
        // of 1 by 1, (-0.5,-0.5) gives origin + vVector, the upper left corner, and (0.5,0.5)
        // gives origin + uVector, the lower right one.
        for (const auto& p : e->clipBoundary)
          q.push_back(m * (e->origin + e->uVector * (p.x + 0.5) + e->vVector * (e->size.y - (p.y + 0.5))));
      } else {
        for (auto& p : c) q.push_back(m * p);
      }
      // A wipeout is a polygon in the background colour that covers what was drawn before it, so
      // it depends on the drawing order being kept.
      Style bg = s;
      bg.color = OdGiColor::background();
      polygon(bg, {q});
      break;
    }
    case OdDbEntityKind::kRasterImage: {
      const auto* e = static_cast<const OdDbRasterImage*>(&ent);
      rasterImage(*e, s, t);
      break;
    }
    case OdDbEntityKind::kMline: {
      const auto* e = static_cast<const OdDbMline*>(&ent);
      mline(*e, s, t);
      break;
    }
    case OdDbEntityKind::kSubDMesh: {
      const auto* e = static_cast<const OdDbSubDMesh*>(&ent);
      subDMesh(*e, s, t);
      break;
    }
    case OdDbEntityKind::kXline: {
      const auto* e = static_cast<const OdDbXline*>(&ent);
      double L = infiniteLength();
      OdGeVector3d d = e->direction.normal() * L;
      // The start is read before the line is pushed; the range noted afterwards keeps these far
      // points out of the extents in recordEntity.
      size_t from = m_out.points.size();
      polyline(s, {m * (e->basePoint - d), m * (e->basePoint + d)}, false);
      m_unboundedPoints.emplace_back(from, m_out.points.size());
      break;
    }
    case OdDbEntityKind::kRay: {
      const auto* e = static_cast<const OdDbRay*>(&ent);
      OdGeVector3d d = e->direction.normal() * infiniteLength();
      size_t from = m_out.points.size();
      polyline(s, {m * e->basePoint, m * (e->basePoint + d)}, false);
      m_unboundedPoints.emplace_back(from, m_out.points.size());
      break;
    }
    default:
      // Kinds the kit does not know draw the graphics saved with them; other entities without a geometric model
      // (solids, regions, OLE frames) draw nothing.
      if (!ent.proxyGraphics().empty() && dynamic_cast<const OdDbOpaqueEntity*>(&ent)) proxyGraphics(ent, t);
      break;
  }
}

// ---------------------------------------------------------------------------------------------------
// emission

bool OdGiVectorizer::room(size_t n, uint64_t work) {
  // The highest total asked for so far, noted before the limit is tested, so that a refused
  // request counts as well.
  m_pointsAsked = std::max(m_pointsAsked, m_out.points.size() + n);
  // Too many points stop the whole walk and not only this primitive: the visit() below then
  // refuses, and the drawing ends with what the list holds.
  if (m_out.points.size() + n > kMaxPoints) m_walk.stop();
  return m_walk.visit(work);
}

// Fills in the kind and the style only. The caller sets the ranges and then pushes the primitive.
OdGiPrimitive OdGiVectorizer::primitive(OdGiPrimitive::Kind kind, const Style& s) {
  OdGiPrimitive prim;
  prim.kind = kind;
  prim.style = styleIndex(s.color, s.lineWeight, layerIndex(s.layer));
  return prim;
}

// Index of a look in the style list, entered when it is first used. Primitives hold just this
// index, so a run of equal entities adds one style.
uint32_t OdGiVectorizer::styleIndex(OdGiColor color, int16_t lineWeight, uint32_t layer) {
  // Entities come in runs of one look: the last style answers without a lookup.
  if (m_lastStyle < m_out.styles.size()) {
    const OdGiPrimitiveStyle& last = m_out.styles[m_lastStyle];
    if (last.color == color && last.lineWeight == lineWeight && last.layer == layer) return m_lastStyle;
  }
  const auto key = std::make_tuple(color.raw(), lineWeight, layer);
  auto found = m_styleIndices.find(key);
  if (found == m_styleIndices.end()) {
    OdGiPrimitiveStyle style;
    style.color = color;
    style.lineWeight = lineWeight;
    style.layer = layer;
    m_out.styles.push_back(style);  // first: a failed insertion below leaves a style that no primitive names
    found = m_styleIndices.emplace(key, uint32_t(m_out.styles.size() - 1)).first;
  }
  m_lastStyle = found->second;
  return m_lastStyle;
}

uint32_t OdGiVectorizer::layerIndex(OdDbStub* layer) {
  // The test for an empty list keeps the remembered index from answering before any layer has been
  // entered.
  if (layer == m_lastLayer && !m_out.layers.empty()) return m_lastLayerIndex;
  // Looked up before it is entered: an emplace makes a node (an allocation) for every call, found or not.
  auto found = m_layerIndices.find(layer);
  if (found == m_layerIndices.end()) {
    found = m_layerIndices.emplace(layer, uint32_t(m_out.layers.size())).first;
    m_out.layers.push_back(layer);
  }
  m_lastLayer = layer;
  m_lastLayerIndex = found->second;
  return m_lastLayerIndex;
}

uint32_t OdGiVectorizer::fontIndex(const OdString& typeface, bool bold, bool italic) {
  // Texts come in runs of one style: the last font answers without a key built (a copy of the name) for the map.
  if (m_lastFont < m_out.fonts.size()) {
    const OdGiTextFont& last = m_out.fonts[m_lastFont];
    if (last.bold == bold && last.italic == italic && last.typeface == typeface) return m_lastFont;
  }
  // The index offered is the one the new font will have, so the font must be pushed right away
  // when the insertion succeeds; otherwise map and list would drift apart.
  auto found = m_fontIndices.emplace(std::make_tuple(typeface.str(), bold, italic), uint32_t(m_out.fonts.size()));
  if (found.second) m_out.fonts.push_back(OdGiTextFont{typeface, bold, italic});
  m_lastFont = found.first->second;
  return m_lastFont;
}

// Appends all the points or nothing: a single non-finite or far too large point drops the whole
// polyline before the budget is charged. One point alone is allowed and stands for a dot.
void OdGiVectorizer::pushPolyline(const Style& s, const OdGePoint3d* p, size_t n, bool closed) {
  if (n == 0) return;
  for (size_t i = 0; i < n; ++i) if (!finite(p[i])) return;
  if (!room(n)) return;
  OdGiPrimitive prim = primitive(OdGiPrimitive::kPolyline, s);
  // Closing needs at least three points; two would only run the same line back.
  prim.closed = closed && n > 2;
  prim.firstPoint = uint32_t(m_out.points.size());
  prim.numPoints = uint32_t(n);
  m_out.points.append(p, n);
  m_out.primitives.push_back(prim);
}

// A polyline in which some segments are arcs. Each arc names the segment it replaces by the index
// of its first point, which must be below numPts. One bad arc drops the whole path, since the rest
// would show a straight line in its place.
void OdGiVectorizer::pushPath(const Style& s, const OdGePoint3d* pts, size_t numPts, const OdGiArc* arcs, size_t numArcs,
                              bool closed) {
  for (size_t i = 0; i < numArcs; ++i) {
    const OdGiArc& a = arcs[i];
    if (!finite(a.center) || !finite(a.center + a.xAxis) || !finite(a.center + a.yAxis) || !std::isfinite(a.start) ||
        !std::isfinite(a.sweep) || a.segment >= numPts)
      return;
  }
  const size_t before = m_out.primitives.size();
  pushPolyline(s, pts, numPts, closed);
  // pushPolyline does not report a refusal, so the number of primitives shows whether it added
  // one. Without this test the arcs would be attached to the primitive before it.
  if (numArcs == 0 || m_out.primitives.size() == before) return;
  OdGiPrimitive& prim = m_out.primitives.back();
  prim.closed = closed;  // a closed path of one or two points is a curve that comes back
  prim.firstPart = uint32_t(m_out.arcs.size());
  prim.numParts = uint32_t(numArcs);
  for (size_t i = 0; i < numArcs; ++i) m_out.addArc(arcs[i]);
}

void OdGiVectorizer::curve(const Style& s, const OdGePoint3d& c, const OdGeVector3d& x, const OdGeVector3d& y, double start,
                           double sweep, bool full) {
  // Dashes are walked along points, so a curve with a linetype is flattened first. Without one it
  // stays a single arc that the device can draw at any size.
  if (s.linetype) {
    std::vector<OdGePoint3d> pts;
    odgiArcPoints(c, x, y, start, start + sweep, pts);
    // The flattened circle ends on its first point again; it is dropped because the closed
    // polyline returns there itself.
    if (full && !pts.empty()) pts.pop_back();
    polyline(s, pts, full);
    return;
  }
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  OdGiArc arc;
  arc.center = c;
  arc.xAxis = x;
  arc.yAxis = y;
  arc.start = start;
  arc.sweep = sweep;
  // A full curve has one point, its start, and an arc that comes back to it; an open one has both
  // its ends.
  OdGePoint3d ends[2] = {c + x * std::cos(start) + y * std::sin(start)};
  if (!full) ends[1] = c + x * std::cos(start + sweep) + y * std::sin(start + sweep);
  pushPath(s, ends, full ? 1 : 2, &arc, 1, full);
}

// Draws a path with its linetype, or solid when there is none or applyLinetype is false. Each dash
// becomes a polyline of its own, so one call may add many primitives.
void OdGiVectorizer::polyline(const Style& s, const std::vector<OdGePoint3d>& ptsIn, bool closed, bool applyLinetype) {
  if (ptsIn.empty()) return;
  const OdDbLinetypeTableRecord* lt = applyLinetype ? s.linetype : nullptr;
  if (!lt) {
    pushPolyline(s, ptsIn.data(), ptsIn.size(), closed);
    return;
  }
  // Length of one repeat of the pattern. Gaps are stored as negative lengths, hence the absolute
  // value: 0.5, -0.25, 0, -0.25 at a scale of 2 gives 2.
  double period = 0;
  for (const auto& d : lt->dashes) period += odGeAbs(d.length);
  period *= s.ltScale;
  std::vector<OdGePoint3d> pts = ptsIn;
  // The first point is repeated so that the closing side gets dashes like the others.
  if (closed && pts.size() > 2) pts.push_back(pts.front());
  double total = 0;
  for (size_t i = 1; i < pts.size(); ++i) total += pts[i].distanceTo(pts[i - 1]);
  // Draws solid when the pattern has no usable length, would give too many dashes, or the path has
  // no length. The form !(period > 0) also catches NaN. The repeated first point is taken off
  // again, as pushPolyline closes the path itself.
  if (!(period > 0) || !std::isfinite(period) || total / period * lt->dashes.size() > kMaxDashes || total <= 0) {
    if (closed && pts.size() > 2) pts.pop_back();
    pushPolyline(s, pts.data(), pts.size(), closed);
    return;
  }
  // Walk the pattern along the path: dashes draw, gaps skip, dots draw a point.
  std::vector<OdGePoint3d> run;
  // di is the current pattern element and `left` what remains of it. The pattern starts at the
  // first point and runs on across corners without starting again.
  size_t di = 0;
  double left = odGeAbs(lt->dashes[0].length) * s.ltScale;
  auto dashOn = [&](size_t i) { return lt->dashes[i].length >= 0; };
  bool on = dashOn(0);
  if (lt->dashes[0].length == 0) { pushPolyline(s, &pts[0], 1, false); }
  if (on) run.push_back(pts[0]);
  for (size_t i = 1; i < pts.size(); ++i) {
    OdGePoint3d a = pts[i - 1];
    const OdGePoint3d b = pts[i];
    double seg = a.distanceTo(b);
    while (seg > 0) {
      // The element reaches to the end of this segment or beyond it. A dash takes the corner into
      // its run and goes on, so it bends round the corner as one polyline.
      if (left >= seg) {
        left -= seg;
        if (on) run.push_back(b);
        seg = 0;
        break;
      }
      // The element ends inside the segment: with 3 left of a segment of 10, q lies 3/10 of the
      // way and 7 remain. a moves to q, so the next fraction is taken from the rest only.
      OdGePoint3d q = a + (b - a) * (left / seg);
      seg -= left;
      a = q;
      if (on) { run.push_back(q); pushPolyline(s, run.data(), run.size(), false); run.clear(); }
      // Bits 2 and 4 mark a text or a shape placed where the element ends. The direction comes
      // from the whole segment, because what is left after q can be too short to give one.
      if (lt->dashes[di].complexType & 6) linetypeElement(s, lt->dashes[di], q, b - pts[i - 1]);
      di = (di + 1) % lt->dashes.size();
      const double len = lt->dashes[di].length;
      on = len >= 0;
      left = odGeAbs(len) * s.ltScale;
      if (len == 0) pushPolyline(s, &q, 1, false);
      if (on) run.push_back(q);
    }
  }
  // The last dash is usually cut off by the end of the path; a single point left over is not
  // drawn.
  if (run.size() > 1) pushPolyline(s, run.data(), run.size(), false);
}

void OdGiVectorizer::polygon(const Style& s, const std::vector<std::vector<OdGePoint3d>>& loops) {
  OdGiPrimitive prim = primitive(OdGiPrimitive::kPolygon, s);
  prim.firstPoint = uint32_t(m_out.points.size());
  prim.firstPart = uint32_t(m_out.loopSizes.size());
  size_t n = 0;
  for (const auto& l : loops) n += l.size();
  // The budget is asked for all the loops at once, before any of them is appended.
  if (!room(n)) return;
  for (const auto& l : loops) {
    // A loop with too few points or a bad coordinate is left out alone; the others still make the
    // polygon.
    if (l.size() < 3) continue;
    bool ok = true;
    for (const auto& p : l) ok = ok && finite(p);
    if (!ok) continue;
    m_out.points.append(l.data(), l.size());
    m_out.loopSizes.push_back(uint32_t(l.size()));
    ++prim.numParts;
  }
  // Counted from what was really appended, since n also includes the loops left out.
  prim.numPoints = uint32_t(m_out.points.size()) - prim.firstPoint;
  if (prim.numParts) m_out.primitives.push_back(prim);
}

void OdGiVectorizer::text(const Style& s, const OdGiTextRun& run) {
  // A text costs a device far more than a line: it weighs more in the budget.
  if (run.text.empty() || !finite(run.origin) || run.yDir.isZeroLength() || !room(0, kTextWork)) return;
  OdGiPrimitive prim = primitive(OdGiPrimitive::kText, s);
  // A text refers to its entry in the text list and has no points, which is why recordEntity adds
  // its extents separately.
  prim.firstPart = uint32_t(m_out.texts.size());
  prim.numParts = 1;
  m_out.addText(run);
  m_out.primitives.push_back(prim);
}

// ---------------------------------------------------------------------------------------------------
// entity kinds

void OdGiVectorizer::point(const OdDbPoint& e, const Style& s, const Traits& t) {
  // The low three bits choose the mark (0 a dot, 1 nothing, 2 a plus, 3 a cross, 4 a tick
  // upwards); 32 adds a circle and 64 a square. A mode of 34 is a plus in a circle.
  int mode = m_db.getPDMODE();
  double size = m_db.getPDSIZE();
  OdGePoint3d mn = m_db.getEXTMIN(), mx = m_db.getEXTMAX();
  // Point sizes can be relative to the view; the height of the drawing stands in for it, or 10
  // when the drawing is empty or flat.
  double ref = mn.x <= mx.x ? (mx.y - mn.y) : 10;
  if (!(ref > 0) || !std::isfinite(ref)) ref = 10;
  // Zero means 5 percent of that height and a negative size is a percentage of it: -3 in a drawing
  // 200 high gives 6. A positive size is used as it is.
  if (size == 0) size = ref * 0.05;
  else if (size < 0) size = ref * (-size) / 100;
  const OdGeMatrix3d& m = t.xform;
  OdGePoint3d p = e.position;
  OdGeVector3d x = odgeom::ocsX(e.normal), y = odgeom::ocsY(e.normal);
  double h = size / 2;
  int shape = mode & 7;
  // p is moved to world for the dot and then set back, because the circle and the square below
  // still start from the untransformed position.
  if (shape == 0) pushPolyline(s, &(p = m * p), 1, false), p = e.position;
  else if (shape == 2) { segment(s, m * (p - x * h), m * (p + x * h)); segment(s, m * (p - y * h), m * (p + y * h)); }
  else if (shape == 3) { segment(s, m * (p - x * h - y * h), m * (p + x * h + y * h)); segment(s, m * (p - x * h + y * h), m * (p + x * h - y * h)); }
  else if (shape == 4) segment(s, m * p, m * (p + y * h));
  if (mode & 32) {
    std::vector<OdGePoint3d> c;
    odgiArcPoints(m * p, m * (x * h), m * (y * h), 0, 2 * kPi, c);
    polyline(s, c, false, false);
  }
  if (mode & 64) polyline(s, {m * (p - x * h - y * h), m * (p + x * h - y * h), m * (p + x * h + y * h), m * (p - x * h + y * h)}, true, false);
}

namespace {
// The widths and the bulge belong to the segment that starts at the vertex: w0 at its start and w1
// at its end.
struct WideVertex { OdGePoint2d p; double w0, w1, bulge; };

// A 2D polyline in its plane: centreline points, and filled quads where it has width.
void planarPolyline(const std::vector<WideVertex>& v, bool closed, std::vector<OdGePoint2d>& line,
                    std::vector<std::vector<OdGePoint2d>>& quads) {
  if (v.empty()) return;
  line.push_back(v[0].p);
  size_t nseg = closed ? v.size() : v.size() - 1;
  for (size_t i = 0; i < nseg; ++i) {
    const auto& a = v[i];
    const auto& b = v[(i + 1) % v.size()];
    // Index of the segment's first point. It is the last one in the line so far, because
    // odgiBulgePoints adds only the points after it.
    size_t from = line.size() - 1;
    odgiBulgePoints(a.p, b.p, a.bulge, line);
    if (a.w0 <= 0 && a.w1 <= 0) continue;
    size_t to = line.size() - 1;
    double total = 0;
    for (size_t k = from + 1; k <= to; ++k) total += line[k].distanceTo(line[k - 1]);
    double run = 0;
    for (size_t k = from + 1; k <= to; ++k) {
      OdGePoint2d p0 = line[k - 1], p1 = line[k];
      double l = p0.distanceTo(p1);
      // A piece without length has no direction to set the width across.
      if (l <= 0) continue;
      // The width changes evenly along the length of the segment, arcs included. From 2 to 0 over
      // a length of 10, the piece from 5 to 7.5 goes from width 1 to 0.5.
      double wa = a.w0 + (a.w1 - a.w0) * (total > 0 ? run / total : 0);
      run += l;
      double wb = a.w0 + (a.w1 - a.w0) * (total > 0 ? run / total : 1);
      OdGeVector2d d = (p1 - p0).normal();
      OdGeVector2d nrm(-d.y, d.x);
      // Half the width to each side of the centreline, with the corners in order round the quad.
      quads.push_back({p0 + nrm * (wa / 2), p1 + nrm * (wb / 2), p1 - nrm * (wb / 2), p0 - nrm * (wa / 2)});
    }
  }
  // The last segment came back to the first vertex; the repeated point goes, because callers pass
  // on the closed flag.
  if (closed && line.size() > 1) line.pop_back();
}
}  // namespace

// Draws in one of three ways: filled quads when a segment has width, an exact path with arcs when
// there is neither width nor linetype, and a flattened centreline with dashes otherwise.
void OdGiVectorizer::lwpolyline(const OdDbPolyline& e, const Style& s, const Traits& t) {
  auto widthsOf = [&](const OdDbPolyline::Vertex& x, double& w0, double& w1) {
    // A negative width means that the vertex has none of its own and takes the constant width; two
    // zeros do so as well when the constant width is positive. With a constant width of 2, the
    // pair (-1, 1) gives 2 and 1, and (0, 0) gives 2 and 2.
    w0 = x.startWidth >= 0 ? x.startWidth : e.constantWidth;
    w1 = x.endWidth >= 0 ? x.endWidth : e.constantWidth;
    if (e.constantWidth > 0 && x.startWidth == 0 && x.endWidth == 0) w0 = w1 = e.constantWidth;
  };
  const size_t numVerts = e.vertices.size();
  const size_t nseg = e.closed ? numVerts : numVerts - 1;
  bool wide = false;
  // For an open polyline without vertices, numVerts - 1 wraps round to the largest size_t; the
  // test i < numVerts ends the loop before a vertex is read.
  for (size_t i = 0; i < nseg && i < numVerts && !wide; ++i) {
    double w0, w1;
    widthsOf(e.vertices[i], w0, w1);
    wide = !(w0 <= 0 && w1 <= 0);
  }
  OdGeMatrix3d toW = planeTransform(t.xform, e.normal);
  auto w = [&](const OdGePoint2d& p) { return toW * OdGePoint3d(p.x, p.y, e.elevation); };
  // Bulges stay arcs: the vertices, and one curve for each bulged segment.
  auto curvedPath = [&] {
    m_pathPoints.clear();
    m_pathArcs.clear();
    for (size_t i = 0; i < numVerts; ++i) {
      const OdDbPolyline::Vertex& a = e.vertices[i];
      m_pathPoints.push_back(w(a.point));
      OdGePoint2d c;
      double r, a0, theta;
      if (i < nseg && odgiBulgeArc(a.point, e.vertices[(i + 1) % numVerts].point, a.bulge, c, r, a0, theta)) {
        OdGiArc arc;
        arc.center = w(c);
        // The difference of two mapped points leaves out elevation and translation, so the axes
        // carry only the turn and scale of the transform. The angles measured in the plane
        // therefore stay valid in world coordinates.
        arc.xAxis = w(c + OdGeVector2d(r, 0)) - arc.center;
        arc.yAxis = w(c + OdGeVector2d(0, r)) - arc.center;
        arc.start = a0;
        arc.sweep = theta;
        arc.segment = uint32_t(i);
        m_pathArcs.push_back(arc);
      }
    }
    // Two vertices enclose something only when a segment between them is an arc, as in a circle
    // made of two half circles; two straight ones stay open.
    pushPath(s, m_pathPoints.data(), m_pathPoints.size(), m_pathArcs.data(), m_pathArcs.size(),
             e.closed && (m_pathPoints.size() > 2 || !m_pathArcs.empty()));
  };
  if (!wide && !s.linetype && numVerts > 1) {
    curvedPath();  // the common case, straight from the vertices
    return;
  }
  std::vector<WideVertex> v;
  v.reserve(numVerts);
  for (const auto& x : e.vertices) {
    double w0, w1;
    widthsOf(x, w0, w1);
    v.push_back({x.point, w0, w1, x.bulge});
  }
  // Without widths or a linetype the centreline is never flattened: its bulges stay curves.
  std::vector<OdGePoint2d> line;
  std::vector<std::vector<OdGePoint2d>> quads;
  if (wide || s.linetype || v.size() <= 1) planarPolyline(v, e.closed, line, quads);
  // A polyline with width shows its quads alone; neither the centreline nor the linetype is drawn.
  if (!quads.empty()) {
    std::vector<std::vector<OdGePoint3d>> loops;
    for (const auto& q : quads) {
      std::vector<OdGePoint3d> l;
      for (const auto& p : q) l.push_back(w(p));
      polygon(s, {l});
    }
    return;
  }
  if (!s.linetype && v.size() > 1) {
    curvedPath();
    return;
  }
  std::vector<OdGePoint3d> pts;
  for (const auto& p : line) pts.push_back(w(p));
  polyline(s, pts, e.closed);
}

// The flags are tested in this order: polyface mesh, then grid mesh, then 3D polyline. Whatever is
// left is a 2D polyline in the plane of its normal.
void OdGiVectorizer::polylineBase(const OdDbPolylineBase& e, const Style& s, const Traits& t) {
  const OdGeMatrix3d& m = t.xform;
  if (e.flags & OdDbPolylineBase::kPolyface) {
    auto all = e.vertices(true);
    std::vector<OdGePoint3d> verts;
    // Collected first because the face records refer to these vertices by their number in this
    // order, counted from 1.
    for (const auto& v : all)
      if (v->flags & OdDbVertex::kMeshVertex) verts.push_back(m * v->position);
    for (const auto& v : all) {
      if (!(v->flags & OdDbVertex::kFaceRecord) || (v->flags & OdDbVertex::kMeshVertex)) continue;
      int n = 0;
      while (n < 4 && v->faceIndices[n] != 0) ++n;
      for (int i = 0; i < n; ++i) {
        // A negative index hides the edge that starts at it, while the sign of b matters only for
        // the next edge. A face 1, -2, 3 draws 1-2 and 3-1 and leaves out 2-3.
        int a = v->faceIndices[i], b = v->faceIndices[(i + 1) % n];
        if (a < 0) continue;  // invisible edge
        int ia = std::abs(a) - 1, ib = std::abs(b) - 1;
        // An index beyond the collected vertices drops just that edge.
        if (ia < int(verts.size()) && ib < int(verts.size()) && ia >= 0 && ib >= 0) polyline(s, {verts[size_t(ia)], verts[size_t(ib)]}, false);
      }
    }
    return;
  }
  auto vs = e.vertices();
  if (e.flags & OdDbPolylineBase::k3dMesh) {
    int M = e.meshM, N = e.meshN;
    // at(i, j) reads entry i * N + j, so the grid must not claim more vertices than exist. In a
    // grid of 3 by 4, (1,2) is entry 6.
    if (M <= 0 || N <= 0 || size_t(M) * size_t(N) > vs.size()) return;
    auto at = [&](int i, int j) { return m * vs[size_t(i) * size_t(N) + size_t(j)]->position; };
    for (int i = 0; i < M; ++i) {
      std::vector<OdGePoint3d> row;
      for (int j = 0; j < N; ++j) row.push_back(at(i, j));
      // A row runs in the N direction, so the flag for N closes it; the columns below run in the M
      // direction and are closed by kClosed.
      polyline(s, row, (e.flags & OdDbPolylineBase::kMeshClosedN) != 0);
    }
    for (int j = 0; j < N; ++j) {
      std::vector<OdGePoint3d> col;
      for (int i = 0; i < M; ++i) col.push_back(at(i, j));
      polyline(s, col, (e.flags & OdDbPolylineBase::kClosed) != 0);
    }
    return;
  }
  if (e.flags & OdDbPolylineBase::k3dPolyline) {
    std::vector<OdGePoint3d> pts;
    for (const auto& v : vs) pts.push_back(m * v->position);
    polyline(s, pts, e.isClosed());
    return;
  }
  std::vector<WideVertex> v;
  for (const auto& x : vs) {
    double w0 = x->startWidth, w1 = x->endWidth;
    // A vertex with both widths zero takes the default widths of the polyline.
    if (w0 == 0 && w1 == 0) { w0 = e.defaultStartWidth; w1 = e.defaultEndWidth; }
    v.push_back({x->position.convert2d(), w0, w1, x->bulge});
  }
  std::vector<OdGePoint2d> line;
  std::vector<std::vector<OdGePoint2d>> quads;
  planarPolyline(v, e.isClosed(), line, quads);
  OdGeMatrix3d toW = planeTransform(m, e.normal);
  auto w = [&](const OdGePoint2d& p) { return toW * OdGePoint3d(p.x, p.y, e.elevation); };
  if (!quads.empty()) {
    for (const auto& q : quads) {
      std::vector<OdGePoint3d> l;
      for (const auto& p : q) l.push_back(w(p));
      polygon(s, {l});
    }
    return;
  }
  std::vector<OdGePoint3d> pts;
  for (const auto& p : line) pts.push_back(w(p));
  polyline(s, pts, e.isClosed());
}

namespace {
// A smooth curve through fit points (Catmull-Rom), used when a spline has no control polygon.
void throughPoints(const std::vector<OdGePoint3d>& f, bool closed, std::vector<OdGePoint3d>& out) {
  size_t n = f.size();
  if (n < 3) { out = f; return; }
  size_t segs = closed ? n : n - 1;
  // Each segment runs from p1 to p2, with p0 and p3 shaping its tangents. It gives 12 points from
  // its start up to, but not including, its end, which the next segment or the last line adds.
  for (size_t i = 0; i < segs; ++i) {
    // Neighbours beyond the ends: a closed curve wraps round, so with 5 points index -1 is point
    // 4; an open one repeats its end point.
    auto P = [&](long k) {
      if (closed) return f[size_t((k % long(n) + long(n)) % long(n))];
      return f[size_t(std::max(0L, std::min(long(n) - 1, k)))];
    };
    OdGePoint3d p0 = P(long(i) - 1), p1 = P(long(i)), p2 = P(long(i) + 1), p3 = P(long(i) + 2);
    for (int s = 0; s < 12; ++s) {
      double t = s / 12.0, t2 = t * t, t3 = t2 * t;
      auto c = [&](double a, double b, double cc, double d) {
        return 0.5 * (2 * b + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t2 + (-a + 3 * b - 3 * cc + d) * t3);
      };
      out.emplace_back(c(p0.x, p1.x, p2.x, p3.x), c(p0.y, p1.y, p2.y, p3.y), c(p0.z, p1.z, p2.z, p3.z));
    }
  }
  out.push_back(closed ? f.front() : f.back());
}
}  // namespace

// Tries the control points with their knots first, then a smooth curve through the fit points, and
// as a last resort the control points joined by straight lines.
void OdGiVectorizer::spline(const OdDbSpline& e, const Style& s, const Traits& t) {
  std::vector<OdGePoint3d> pts;
  if (!odgiSplinePoints(e.degree, e.knots, e.controlPoints, e.weights, pts)) {
    pts.clear();
    if (!e.fitPoints.empty()) throughPoints(e.fitPoints, e.isClosed(), pts);
    else pts = e.controlPoints;
  }
  for (auto& p : pts) p = t.xform * p;
  // Drawn as open even for a closed spline, since throughPoints has already ended on the first
  // point.
  polyline(s, pts, false);
}

namespace {
// Hatch boundary loops flattened to points in the hatch plane.
std::vector<std::vector<OdGePoint2d>> hatchLoops(const OdDbHatch& h) {
  std::vector<std::vector<OdGePoint2d>> out;
  for (const auto& loop : h.loops) {
    std::vector<OdGePoint2d> pts;
    if (loop.isPolyline()) {
      if (loop.points.empty()) continue;
      pts.push_back(loop.points[0]);
      size_t n = loop.points.size();
      size_t segs = n;  // boundary loops are closed
      for (size_t i = 0; i < segs; ++i) {
        // There may be fewer bulges than points; a missing one means a straight side.
        double b = i < loop.bulges.size() ? loop.bulges[i] : 0;
        odgiBulgePoints(loop.points[i], loop.points[(i + 1) % n], b, pts);
      }
    } else {
      for (const auto& e : loop.edges) {
        std::vector<OdGePoint3d> p3;
        switch (e.type) {
          case OdDbHatch::kLine: pts.push_back(e.start); pts.push_back(e.end); break;
          case OdDbHatch::kCircArc:
          case OdDbHatch::kEllArc: {
            OdGeVector3d x, y;
            if (e.type == OdDbHatch::kCircArc) { x = {e.radius, 0, 0}; y = {0, e.radius, 0}; }
            else { x = {e.majorAxis.x, e.majorAxis.y, 0}; y = OdGeVector3d(-e.majorAxis.y, e.majorAxis.x, 0) * e.ratio; }
            double a0 = e.startAngle, a1 = e.endAngle;
            if (e.type == OdDbHatch::kEllArc) {
              // stored as angles; the parameter follows from the axis ratio
              auto param = [&](double a) { return std::atan2(std::sin(a) / (e.ratio != 0 ? e.ratio : 1), std::cos(a)); };
              // The parameter of an ellipse differs from the angle seen from its centre. With a
              // ratio of 0.5, 45 degrees becomes atan2(0.707 / 0.5, 0.707) = 63.4 degrees.
              double p0 = param(a0), p1 = param(a1);
              // atan2 brings both ends of a full turn to the same value, so the turn has to be put
              // back for a whole ellipse.
              if (odGeAbs(a1 - a0 - 2 * kPi) < 1e-9) p1 = p0 + 2 * kPi;
              a0 = p0; a1 = p1;
            }
            if (e.ccw) {
              while (a1 <= a0) a1 += 2 * kPi;
              odgiArcPoints(OdGePoint3d(e.center.x, e.center.y, 0), x, y, a0, a1, p3);
            } else {
              // Clockwise edges store their angles measured the other way round, so they are
              // negated and the end is brought below the start: 0 to 90 degrees runs from 0 to
              // -90.
              double s0 = -a0, s1 = -a1;
              while (s1 >= s0) s1 -= 2 * kPi;
              odgiArcPoints(OdGePoint3d(e.center.x, e.center.y, 0), x, y, s0, s1, p3);
            }
            for (const auto& p : p3) pts.push_back(p.convert2d());
            break;
          }
          case OdDbHatch::kSpline: {
            const OdDbHatch::Edge::Spline& spline = e.spline();
            std::vector<OdGePoint3d> c;
            for (const auto& p : spline.controlPoints) c.emplace_back(p.x, p.y, 0);
            if (!odgiSplinePoints(spline.degree, spline.knots, c, spline.weights, p3))
              for (const auto& p : spline.fitPoints) p3.emplace_back(p.x, p.y, 0);
            for (const auto& p : p3) pts.push_back(p.convert2d());
            break;
          }
        }
      }
    }
    // Fewer than three points enclose no area. When no loop is left, hatch() draws nothing.
    if (pts.size() >= 3) out.push_back(std::move(pts));
  }
  return out;
}
}  // namespace

void OdGiVectorizer::hatch(const OdDbHatch& e, const Style& s, const Traits& t) {
  auto loops = hatchLoops(e);
  if (loops.empty()) return;
  OdGeMatrix3d toW = planeTransform(t.xform, e.normal);
  auto w = [&](const OdGePoint2d& p) { return toW * OdGePoint3d(p.x, p.y, e.elevation); };
  if (e.gradient && !e.gradientColors.empty()) {
    // gradientHatch gives its points a height of zero, so the elevation goes into the matrix.
    gradientHatch(e, s, loops, toW * OdGeMatrix3d::translation(OdGeVector3d(0, 0, e.elevation)));
    return;
  }
  // A gradient without colours comes here too and is filled like a solid hatch in the entity's
  // colour.
  if (e.solidFill || e.gradient) {
    Style fill = s;
    if (e.gradient && !e.gradientColors.empty()) {
      const OdCmColor& c = e.gradientColors.front();
      if (c.isByColor()) fill.color = OdGiColor::rgb(c.rgb());
      else if (c.colorIndex() >= 1 && c.colorIndex() <= 255) fill.color = OdGiColor::index(c.colorIndex());
    }
    std::vector<std::vector<OdGePoint3d>> wl;
    for (const auto& l : loops) {
      wl.emplace_back();
      for (const auto& p : l) wl.back().push_back(w(p));
    }
    polygon(fill, wl);
    return;
  }
  // Pattern lines: each family of parallel lines cut by the loops with the even-odd rule.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& l : loops)
    for (const auto& p : l) { minX = std::min(minX, p.x); minY = std::min(minY, p.y); maxX = std::max(maxX, p.x); maxY = std::max(maxY, p.y); }
  int budget = kMaxHatchLines;
  for (const auto& pl : e.patternLines) {
    OdGeVector2d d(std::cos(pl.angle), std::sin(pl.angle));
    OdGeVector2d n(-d.y, d.x);
    // The part of the offset across the lines is their distance. The part along them is not lost:
    // it shifts the dashes from one line to the next. Without a distance the family would be one
    // line repeated, so it is skipped.
    double spacing = pl.offset.dotProduct(n);
    if (!(odGeAbs(spacing) > 1e-12) || !std::isfinite(spacing)) continue;
    double smin = 1e300, smax = -1e300;
    for (double cx : {minX, maxX})
      for (double cy : {minY, maxY}) {
        // Signed distance of a corner of the loops' box from the family's base line; the smallest
        // and largest show which lines can meet the hatch.
        double v = (OdGePoint2d(cx, cy) - pl.base).dotProduct(n);
        smin = std::min(smin, v); smax = std::max(smax, v);
      }
    // Line k lies at k * spacing. The spacing may be negative, hence the minimum and maximum.
    // Distances from -3 to 10 with a spacing of 4 give k from 0 to 2, the lines at 0, 4 and 8.
    double k0 = std::ceil(std::min(smin / spacing, smax / spacing)), k1 = std::floor(std::max(smin / spacing, smax / spacing));
    // Compared as doubles before the conversion to int below, which a huge count would overflow.
    if (k1 - k0 > budget) { k0 = k1 = 0; continue; }
    budget -= int(k1 - k0 + 1);
    double dashPeriod = 0;
    for (double dl : pl.dashes) dashPeriod += odGeAbs(dl);
    std::vector<double> ts;
    for (double k = k0; k <= k1; ++k) {
      // The origin moves by the whole offset, and the dashes are counted from it.
      OdGePoint2d o = pl.base + pl.offset * k;
      ts.clear();
      for (const auto& l : loops)
        for (size_t i = 0; i < l.size(); ++i) {
          OdGePoint2d a = l[i], b = l[(i + 1) % l.size()];
          double sa = (a - o).dotProduct(n), sb = (b - o).dotProduct(n);
          // A corner exactly on the line counts to the side of the negative distances. The line
          // then meets a loop an even number of times even when it passes through a corner, and
          // the pairs below stay right.
          if ((sa > 0) == (sb > 0) || sa == sb) continue;
          // Share of the side up to the crossing: distances of 1 and -3 give 1 / 4.
          double u = sa / (sa - sb);
          OdGePoint2d q = a + (b - a) * u;
          ts.push_back((q - o).dotProduct(d));
        }
      std::sort(ts.begin(), ts.end());
      // Between an odd crossing and the next one the line is inside. Crossings at 2, 5, 7 and 9
      // draw 2 to 5 and 7 to 9, and the hole between 5 and 7 stays empty.
      for (size_t i = 0; i + 1 < ts.size(); i += 2) {
        double t0 = ts[i], t1 = ts[i + 1];
        if (pl.dashes.empty() || !(dashPeriod > 0) || (t1 - t0) / dashPeriod > 2000) {
          segment(s, w(o + d * t0), w(o + d * t1));
          continue;
        }
        // dash phase counted from the line's origin
        double start = std::floor(t0 / dashPeriod) * dashPeriod;
        // Whole periods are walked from at or before the start of the stretch. With a period of 3
        // and a stretch from 7, the first begins at 6, and a dash of length 2 is cut to 7 to 8.
        for (double cyc = start; cyc < t1; cyc += dashPeriod) {
          double pos = cyc;
          for (double dl : pl.dashes) {
            double len = odGeAbs(dl);
            double a = std::max(pos, t0), b = std::min(pos + len, t1);
            if (dl > 0 && b > a) segment(s, w(o + d * a), w(o + d * b));
            else if (dl == 0 && pos >= t0 && pos <= t1) segment(s, w(o + d * pos), w(o + d * pos));
            // Gaps move the position on like dashes do, but draw nothing.
            pos += len;
          }
        }
      }
    }
  }
}

OdString OdGiVectorizer::typefaceOf(OdDbObjectId style) const {
  auto st = style.openAs<OdDbTextStyleTableRecord>();
  if (!st) return OdString();
  if (!st->typeface.isEmpty()) return st->typeface;
  return st->fileName;
}

namespace {
// Code page of a big font's double-byte codes: the drawing's when it is a double-byte one, else the
// one its name suggests.
int bigFontCodePage(const OdDbDatabase& db, const OdString& bigFont) {
  int cp = odCodePageFromDxfName(db.getDWGCODEPAGE());
  // 932 is Japanese, 936 simplified Chinese, 949 Korean and 950 traditional Chinese. Only when the
  // drawing has another code page does the name decide: "whgtxt" gives 949, and a name that
  // matches nothing, such as "gbcbig", gives 936.
  if (cp == 932 || cp == 936 || cp == 949 || cp == 950) return cp;
  std::wstring n = bigFont.str();
  for (auto& c : n) c = wchar_t(std::towlower(c));
  if (n.find(L"chineset") != std::wstring::npos || n.find(L"big5") != std::wstring::npos) return 950;
  if (n.find(L"extfont") != std::wstring::npos || n.find(L"bigfont") != std::wstring::npos || n.find(L"jis") != std::wstring::npos) return 932;
  if (n.find(L"whg") != std::wstring::npos || n.find(L"kor") != std::wstring::npos) return 949;
  return 936;
}
}  // namespace

// Finds the fonts of a text style once and keeps the answer by style, including that a file was
// not found, so the search is not repeated for each text. A missing style is treated as the shape
// font "txt".
const OdGiVectorizer::TextFont& OdGiVectorizer::fontOfStyle(OdDbObjectId style) {
  auto it = m_styleFonts.find(style.stub());
  if (it != m_styleFonts.end()) return it->second;
  TextFont f;
  f.typeface = typefaceOf(style);
  f.shxCodePage = odCodePageFromDxfName(m_db.getDWGCODEPAGE());
  auto st = style.openAs<OdDbTextStyleTableRecord>();
  OdString file = st ? st->fileName : OdString(L"txt");
  if ((!st || st->typeface.isEmpty()) && !OdGiShxFontCache::isTrueTypeName(file)) {
    f.shx = OdGiShxFontCache::find(file, m_db, st && st->isShapeFile() ? OdDbHostAppServices::kCompiledShapeFile : OdDbHostAppServices::kFontFile);
    if (!f.shx && file.reverseFind(L'.') < 0) f.typeface = file + L".shx";  // the device's stand-in for a missing shape font
    // Vertical drawing needs both the style's wish and a font with vertical characters; otherwise
    // the text runs horizontally.
    f.vertical = f.shx && st && st->isVertical() && f.shx->hasVertical();
  }
  if (st && !f.shx) {
    // a TrueType style keeps its face's charset, pitch, italic and bold flags in a long after the face name
    OdResBufArray acad = st->xData(L"ACAD");
    for (size_t i = 0; i + 1 < acad.size(); ++i) {
      // Looks for the face name (code 1000) directly followed by the long (code 1071), and takes
      // the first such pair.
      if (acad[i].code != 1000 || acad[i + 1].code != 1071) continue;
      uint32_t flags = uint32_t(acad[i + 1].integer);
      f.italic = (flags & 0x01000000u) != 0;
      f.bold = (flags & 0x02000000u) != 0;
      break;
    }
  }
  if (st && !st->bigFontFileName.isEmpty()) {
    f.big = OdGiShxFontCache::find(st->bigFontFileName, m_db, OdDbHostAppServices::kFontFile);
    f.codePage = bigFontCodePage(m_db, st->bigFontFileName);
  }
  return m_styleFonts.emplace(style.stub(), f).first->second;
}

const OdGiVectorizer::TextFont& OdGiVectorizer::fontNamed(const TextFont& base, const OdString& name, bool shapeFont) {
  // The entry carries the big font of the style, so the same name used under a style with another
  // big font needs its own entry. The entry also holds that font, so its address cannot pass to
  // another one while the key exists.
  std::wstring key = name.str() + (shapeFont ? L"|s" : L"|t") + std::to_wstring(reinterpret_cast<uintptr_t>(base.big.get()));
  auto it = m_namedFonts.find(key);
  if (it != m_namedFonts.end()) return it->second;
  TextFont f;
  f.typeface = name;
  f.big = base.big;
  f.codePage = base.codePage;
  f.shxCodePage = base.shxCodePage;
  if (shapeFont) {
    f.shx = OdGiShxFontCache::find(name, m_db, OdDbHostAppServices::kFontFile);
    if (!f.shx && name.reverseFind(L'.') < 0) f.typeface = name + L".shx";
  }
  return m_namedFonts.emplace(key, f).first->second;
}

double OdGiVectorizer::advanceUnits(const TextFont& f, const std::wstring& text, bool bold) {
  if (!f.shx) {
    OdGiMTextFormat unit;
    unit.bold = bold;
    return odgiEstimateTextWidth(unit, text);
  }
  double w = 0;
  for (wchar_t c : text) {
    if (c == L'\x00A0') c = L' ';
    const OdGiShxFont::Glyph* g = nullptr;
    double k = 1;
    // Characters from 0x80 up try the big font first, then the shape font, and then its question
    // mark. k turns shape units into text heights: an advance of 6 in a font whose capitals are 9
    // high is 0.667.
    if (f.big && uint32_t(c) >= 0x80) {
      if (uint32_t code = f.big->codeOf(c, f.codePage)) { g = f.big->glyph(code); k = 1 / f.big->above(); }
    }
    if (!g) {
      uint32_t code = f.shx->codeOf(c, f.shxCodePage);
      if (!code && c != L' ') code = f.shx->codeOf(L'?');
      if (code) { g = f.shx->glyph(code); k = 1 / f.shx->above(); }
    }
    // Fixed widths for a character without a glyph, the same ones by which emitText moves its pen.
    w += g ? g->advance.x * k : (c == L' ' ? 0.5 : 0.8);
  }
  return w;
}

double OdGiVectorizer::descentUnits(const TextFont& f) {
  if (!f.shx) return 434.0 / 1614.0;  // the common proportional face's descent against its capitals
  return f.shx->above() > 0 && f.shx->below() > 0 ? std::min(1.0, f.shx->below() / f.shx->above()) : 0;
}

// xUnit and yUnit are the vectors of one text height along and up the text, with width factor,
// slant and scale already in them. A negative `advance` means that the width is not known yet and
// is measured here.
void OdGiVectorizer::emitText(const Style& s, const TextFont& f, const std::wstring& str, const OdGePoint3d& origin,
                              const OdGeVector3d& xUnit, const OdGeVector3d& yUnit, bool bold, bool italic, double advance) {
  if (str.empty() || !finite(origin) || yUnit.isZeroLength()) return;
  // Without a shape font the device draws the text, so it is recorded as one run. With one, the
  // strokes of each character become polylines.
  if (!f.shx) {
    OdGiTextRun r;
    r.text = str;
    r.origin = origin;
    r.xDir = xUnit;
    r.yDir = yUnit;
    r.estimatedWidth = (advance >= 0 ? advance : advanceUnits(f, str, bold)) * xUnit.length();
    r.font = fontIndex(f.typeface, bold, italic);
    text(s, std::move(r));
    return;
  }
  double penX = 0, penY = 0;
  std::vector<OdGePoint3d> pts;
  for (wchar_t c : str) {
    if (c == L'\x00A0') c = L' ';
    const OdGiShxFont::Glyph* g = nullptr;
    double k = 1;
    if (f.big && uint32_t(c) >= 0x80) {
      if (uint32_t code = f.big->codeOf(c, f.codePage)) { g = f.big->glyph(code, f.vertical); k = 1 / f.big->above(); }
    }
    if (!g) {
      uint32_t code = f.shx->codeOf(c, f.shxCodePage);
      if (!code && c != L' ') code = f.shx->codeOf(L'?');
      if (code) { g = f.shx->glyph(code, f.vertical); k = 1 / f.shx->above(); }
    }
    if (!g) {
      // A vertical text moves down by one height for a character it cannot draw.
      if (f.vertical) penY -= 1;
      else penX += c == L' ' ? 0.5 : 0.8;
      continue;
    }
    for (const auto& stroke : g->strokes) {
      pts.clear();
      // k belongs to the font the glyph came from, so capitals of the big font and of the shape
      // font come out equally high.
      for (const auto& q : stroke) pts.push_back(origin + xUnit * (penX + q.x * k) + yUnit * (penY + q.y * k));
      pushPolyline(s, pts.data(), pts.size(), false);
    }
    penX += g->advance.x * k;
    penY += g->advance.y * k;
  }
}

// Draws the text or shape of a complex linetype at a point of the path. In complexType, 1 makes
// the rotation absolute, 2 marks a text, 4 a shape, and 8 keeps the text upright. Nothing is drawn
// without a text style.
void OdGiVectorizer::linetypeElement(const Style& s, const OdDbLinetypeTableRecord::Dash& d, const OdGePoint3d& at,
                                     const OdGeVector3d& dirIn) {
  if (dirIn.isZeroLength() || !finite(at)) return;
  auto st = d.style.openAs<OdDbTextStyleTableRecord>();
  if (!st) return;
  const double ls = s.ltScale > 0 && std::isfinite(s.ltScale) ? s.ltScale : 1;
  OdGeVector3d ux = dirIn.normal();
  OdGeVector3d uy = OdGeVector3d::kZAxis.crossProduct(ux);
  // A path parallel to the z axis has no sideways direction in the xy plane.
  if (uy.isZeroLength()) return;
  uy = uy.normal();
  // rotation relative to the path, or absolute (from the x axis)
  double base = (d.complexType & 1) ? 0 : std::atan2(ux.y, ux.x);
  double a = base + (std::isfinite(d.rotation) ? d.rotation : 0);
  OdGeVector3d ex(std::cos(a), std::sin(a), 0), ey(-std::sin(a), std::cos(a), 0);
  // The offsets run along and across the path, whatever the rotation of the element, and grow with
  // the linetype scale.
  OdGePoint3d o = at + ux * (d.offsetX * ls) + uy * (d.offsetY * ls);
  double scale = (d.scale > 0 && std::isfinite(d.scale) ? d.scale : 1) * ls;
  if (d.complexType & 4) {
    // A file that was not found is kept as null, so it is searched only once for each style.
    auto it = m_shapeFiles.find(d.style.stub());
    if (it == m_shapeFiles.end())
      it = m_shapeFiles.emplace(d.style.stub(), OdGiShxFontCache::find(st->fileName, m_db, OdDbHostAppServices::kCompiledShapeFile)).first;
    const auto& font = it->second;
    const OdGiShxFont::Glyph* g = font ? font->glyph(uint32_t(d.shapeNumber)) : nullptr;
    if (!g) return;
    double k = scale / font->above();
    std::vector<OdGePoint3d> pts;
    for (const auto& stroke : g->strokes) {
      pts.clear();
      for (const auto& q : stroke) pts.push_back(o + ex * (q.x * k) + ey * (q.y * k));
      pushPolyline(s, pts.data(), pts.size(), false);
    }
  } else if ((d.complexType & 2) && !d.text.isEmpty()) {
    double h = scale * (st->textSize > 0 && std::isfinite(st->textSize) ? st->textSize : 1);
    double wf = st->xScale > 0 && std::isfinite(st->xScale) ? st->xScale : 1;
    const TextFont& font = fontOfStyle(d.style);
    std::wstring txt = d.text.str();
    OdGeVector3d xu = ex * (h * wf), yu = ey * h;
    if ((d.complexType & 8) && ex.x < -1e-9) {  // upright: turned half round about the text's middle
      double w = advanceUnits(font, txt);
      // The origin moves to the opposite corner and both axes are reversed, so the turned text
      // covers the same box. The small tolerance above leaves text on a vertical path as it is.
      o = o + xu * w + yu;
      xu = -xu;
      yu = -yu;
    }
    emitText(s, font, txt, o, xu, yu, font.bold, font.italic);
  }
}

// Decodes the control codes, measures the text, works out its corner from the alignment, applies
// slant and mirroring in the text's plane, and only then goes to world coordinates. Sizes are kept
// in text heights until the axes are built.
void OdGiVectorizer::dbText(const OdDbText& e, const Style& s, const Traits& t) {
  double h = e.height > 0 ? e.height : 0.2;
  double wf = e.widthFactor > 0 && std::isfinite(e.widthFactor) ? e.widthFactor : 1;
  // control codes of single-line texts: %%d degree, %%p plus-minus, %%c diameter, %%u/%%o/%%k toggles
  struct Deco { size_t from, to; double y; };
  std::vector<Deco> decos;
  size_t decoStart[3] = {0, 0, 0};
  bool decoOn[3] = {false, false, false};
  const double decoY[3] = {-0.2, 1.2, 0.5};  // underline, overline, strike-through (in heights)
  const std::wstring& in = e.text.str();
  // Most texts have no control codes: they are shown as they stand, without a copy.
  const bool coded = in.find(L"%%") != std::wstring::npos;
  std::wstring decoded;
  if (coded) {
    std::wstring& out = decoded;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      // A code needs a character after the two percent signs. An unknown code is not swallowed:
      // its first percent sign is copied and the scan goes on behind it.
      if (in[i] == L'%' && i + 2 < in.size() && in[i + 1] == L'%') {
        wchar_t c = wchar_t(std::towlower(in[i + 2]));
        if (c == L'd') { out += L'\x00B0'; i += 2; continue; }
        if (c == L'p') { out += L'\x00B1'; i += 2; continue; }
        if (c == L'c') { out += L'\x2300'; i += 2; continue; }
        if (c == L'u' || c == L'o' || c == L'k') {
          int k = c == L'u' ? 0 : c == L'o' ? 1 : 2;
          // The second code of a pair ends the stretch. Positions count in the decoded text:
          // "%%uAB%%u C" gives an underline from 0 to 2. An empty stretch is left out.
          if (decoOn[k] && out.size() > decoStart[k]) decos.push_back({decoStart[k], out.size(), decoY[k]});
          decoOn[k] = !decoOn[k];
          decoStart[k] = out.size();
          i += 2;
          continue;
        }
        if (c == L'%') { out += L'%'; i += 2; continue; }
      }
      out += in[i];
    }
  }
  const std::wstring& out = coded ? decoded : in;
  // A line that was switched on and not off again runs to the end of the text.
  for (int k = 0; k < 3; ++k)
    if (decoOn[k] && out.size() > decoStart[k]) decos.push_back({decoStart[k], out.size(), decoY[k]});
  const TextFont& font = fontOfStyle(e.textStyle);
  const double units = advanceUnits(font, out, font.bold);
  double w = units * h * wf;
  OdGeMatrix3d toW = planeTransform(t.xform, e.normal);
  OdGeVector3d dx(std::cos(e.rotation), std::sin(e.rotation), 0), dy(-std::sin(e.rotation), std::cos(e.rotation), 0);
  OdGePoint3d anchor = e.isDefaultAlignment() ? e.position : e.alignmentPoint;
  double fx = 0, fy = 0;
  switch (e.horzMode) {
    // fx and fy shift the text from the anchor by parts of its width and height: -0.5 centres it,
    // and -1 ends it at the anchor.
    case OdDb::kTextCenter: case OdDb::kTextMid: fx = -0.5; break;
    case OdDb::kTextRight: fx = -1; break;
    case OdDb::kTextAlign: case OdDb::kTextFit: {
      // Aligned and fitted texts run from the position to the alignment point, whatever their
      // rotation says.
      anchor = e.position;
      double dist = e.alignmentPoint.distanceTo(e.position);
      if (dist > 0 && w > 0) {
        // With 10 between the points and a text 5 wide, aligning doubles the height and the width
        // follows, while fitting doubles the width factor and keeps the height.
        if (e.horzMode == OdDb::kTextAlign) h *= dist / w;  // aligned: the height follows the width
        else wf *= dist / w;                                 // fit: the characters stretch
        w = dist;
        dx = (e.alignmentPoint - e.position).normal();
        dy = OdGeVector3d(-dx.y, dx.x, 0);
      }
      break;
    }
    default: break;
  }
  if (e.horzMode == OdDb::kTextMid || e.vertMode == OdDb::kTextVertMid) fy = -0.5;
  else if (e.vertMode == OdDb::kTextTop) fy = -1;
  else if (e.vertMode == OdDb::kTextBottom) fy = descentUnits(font);  // the descenders end on the point
  OdGeVector3d xv = dx * (h * wf), yv = dy * h;
  // The slant leans the up vector along the text. Angles near a right angle are ignored, as their
  // tangent would stretch it without limit.
  if (e.oblique != 0 && odGeAbs(e.oblique) < 1.5) yv = yv + dx * (h * std::tan(e.oblique));
  OdGePoint3d o = anchor + dx * (fx * w) + dy * (fy * h);
  // The origin moves to the far end and the axis is reversed, so the mirrored text fills the same
  // place. The upside-down case below does the same with the height.
  if (e.generationFlags & 2) { o = o + dx * w; xv = -xv; }   // backward
  if (e.generationFlags & 4) { o = o + dy * h; yv = -yv; }   // upside down
  OdGePoint3d wo = toW * o;
  OdGeVector3d wx = toW * xv, wy = toW * yv;
  emitText(s, font, out, wo, wx, wy, font.bold, font.italic, units);
  for (const auto& d : decos) {
    // The ends of a line are found by measuring the text before them, so they follow the widths of
    // the real characters.
    double a = advanceUnits(font, out.substr(0, d.from), font.bold), b = advanceUnits(font, out.substr(0, d.to), font.bold);
    // Taken from dy and not from the slanted yv, so that an oblique text does not push its
    // underline sideways.
    OdGeVector3d up = toW * (dy * h);
    if (e.generationFlags & 4) up = -up;
    polyline(s, {wo + wx * a + up * d.y, wo + wx * b + up * d.y}, false, false);
  }
}

// Collects the layout parameters with unusable values replaced, lets odgiLayoutMText break the
// text into runs, and draws background, frame, runs and lines in that order, so the text lies on
// top of its background.
void OdGiVectorizer::mtext(const OdDbMText& e, const Style& s, const Traits& t) {
  const TextFont& styleFont = fontOfStyle(e.textStyle);
  OdGiMTextLayoutParams p;
  p.base.height = e.textHeight > 0 && std::isfinite(e.textHeight) ? e.textHeight : 0.2;
  p.base.bold = styleFont.bold;
  p.base.italic = styleFont.italic;
  if (auto st = e.textStyle.openAs<OdDbTextStyleTableRecord>()) {  // the style's width factor and slant
    if (st->xScale > 0.01 && st->xScale < 100) p.base.widthFactor = st->xScale;
    if (std::isfinite(st->obliquingAngle) && odGeAbs(st->obliquingAngle) < 1.5) p.base.oblique = st->obliquingAngle;
  }
  p.width = e.width > 0 && std::isfinite(e.width) ? e.width : 0;
  p.rectHeight = e.rectHeight > 0 && std::isfinite(e.rectHeight) ? e.rectHeight : 0;
  p.attachment = e.attachment;
  p.direction = e.drawingDirection;
  p.lineSpacingStyle = e.lineSpacingStyle;
  p.lineSpacingFactor = e.lineSpacingFactor;
  const OdDbMText::Columns& columns = e.columns();
  p.columnType = columns.type;
  p.columnCount = columns.count;
  p.columnWidth = columns.width > 0 && std::isfinite(columns.width) ? columns.width : 0;
  p.columnGutter = columns.gutter >= 0 && std::isfinite(columns.gutter) ? columns.gutter : 0;
  p.columnHeights = columns.heights;
  auto fontOf = [&](const OdGiMTextFormat& f) -> const TextFont& {
    return f.font.isEmpty() ? styleFont : fontNamed(styleFont, f.font, f.shapeFont);
  };
  // The layout breaks lines by these widths, so they use the same fonts and advances that emitText
  // draws with.
  auto measure = [&](const OdGiMTextFormat& f, const std::wstring& text) {
    return advanceUnits(fontOf(f), text, f.bold) * f.height * f.widthFactor * (f.tracking > 0 ? f.tracking : 1);
  };
  OdGiMTextLayout lay = odgiLayoutMText(e.contents, p, measure);
  OdGeVector3d dx = e.direction.isZeroLength() ? OdGeVector3d::kXAxis : e.direction.normal();
  OdGeVector3d dy = e.normal.normal().crossProduct(dx).normal();
  const OdGeMatrix3d& m = t.xform;
  auto at = [&](const OdGePoint2d& q) { return m * (e.location + dx * q.x + dy * q.y); };
  auto styled = [&](const OdGiMTextFormat& f) {
    Style rs = s;
    if (f.hasColor) rs.color = f.color;
    return rs;
  };
  if ((e.backgroundFlags & (1 | 2 | 16)) && !lay.runs.empty()) {
    // background mask and text frame around the laid-out runs
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& r : lay.runs) {
      x0 = std::min(x0, r.origin.x); x1 = std::max(x1, r.origin.x + r.width);
      y0 = std::min(y0, r.origin.y); y1 = std::max(y1, r.origin.y + r.fmt.height);
    }
    if (p.width > 0) {
      // Attachments count row by row, three to a row, so the remainder is the column: 5 gives (5 -
      // 1) % 3 = 1, the centre, and the box starts half the layout's width to the left.
      int col = (std::max(1, std::min(9, e.attachment)) - 1) % 3;
      double left = col == 0 ? 0 : col == 1 ? -lay.width / 2 : -lay.width;
      x0 = std::min(x0, left);
      x1 = std::max(x1, left + std::max(p.width, lay.width));
    }
    // The background reaches beyond the text by half of the scale's excess over 1, in text
    // heights: a scale of 1.5 at height 2 gives (1.5 - 1) * 2 * 0.5 = 0.5. A frame without a
    // background has no margin.
    double margin = e.backgroundFlags & (1 | 2) ? std::max(0.0, std::min(5.0, e.backgroundScale()) - 1) * p.base.height * 0.5 : 0;
    std::vector<OdGePoint3d> box = {at({x0 - margin, y0 - margin}), at({x1 + margin, y0 - margin}), at({x1 + margin, y1 + margin}),
                                    at({x0 - margin, y1 + margin})};
    if (e.backgroundFlags & (1 | 2)) {
      Style bg = s;
      // The flag for the drawing's background wins over the entity's own background colour.
      if (e.backgroundFlags & 2) bg.color = OdGiColor::background();
      else if (e.backgroundColor.isByColor()) bg.color = OdGiColor::rgb(e.backgroundColor.rgb());
      else if (e.backgroundColor.colorIndex() >= 1 && e.backgroundColor.colorIndex() <= 255) bg.color = OdGiColor::index(e.backgroundColor.colorIndex());
      else bg.color = OdGiColor::background();
      polygon(bg, {box});
    }
    if (e.backgroundFlags & 16) polyline(s, box, true, false);
  }
  for (const auto& r : lay.runs) {
    const OdGiMTextFormat& f = r.fmt;
    OdGeVector3d xu = dx * (f.height * f.widthFactor), yu = dy * f.height;
    if (f.oblique != 0) yu = yu + dx * (f.height * std::tan(f.oblique));
    emitText(styled(f), fontOf(f), r.text, at(r.origin), m * xu, m * yu, f.bold, f.italic);
  }
  for (const auto& l : lay.lines) polyline(styled(l.fmt), {at(l.a), at(l.b)}, false, false);
}

// tip and next are world points; the head lies on the line between them. len is its length in
// world units.
void OdGiVectorizer::arrowHead(const Style& s, OdDbObjectId arrowBlock, const OdDbEntity& ref, const Traits& t,
                               const OdGePoint3d& tip, const OdGePoint3d& next, double len, const OdGeVector3d& normal) {
  OdGeVector3d d = next - tip;
  // No head when the first segment is shorter than one and a half heads: a head of 0.18 needs at
  // least 0.27. The two tests after it stop zero, negative and non-finite lengths.
  if (d.length() < len * 1.5 || !(len > 0) || !std::isfinite(len)) return;
  d.normalize();
  OdGeVector3d n = normal.normal().crossProduct(d).normal();
  if (n.isZeroLength()) return;
  if (arrowBlock.openAs<OdDbBlockTableRecord>()) {
    // Arrow blocks are drawn one unit long with their tip at the origin, pointing along +x.
    OdGeMatrix3d m;
    // The body of the block lies on the negative x side of its tip, so x points against the leader
    // to lay the body along it. Reversing y as well keeps the axes right-handed, and the block is
    // not mirrored.
    const OdGeVector3d x = -d * len, y = -n * len, z = normal.normal() * len;
    const double cols[4][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}, {tip.x, tip.y, tip.z}};
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r) m.entry[r][c] = cols[c][r];
    // The matrix is built from world points, so it is passed alone, without the transform of the
    // traits.
    block(arrowBlock, ref, t, m, true);
    return;
  }
  // The default: a closed filled arrow a third as wide as it is long.
  OdGePoint3d b = tip + d * len;
  polygon(s, {{tip, b + n * (len / 6), b - n * (len / 6)}});
}

void OdGiVectorizer::leader(const OdDbLeader& e, const Style& s, const Traits& t) {
  if (e.vertices.size() < 2) return;
  std::vector<OdGePoint3d> pts;
  for (const auto& p : e.vertices) pts.push_back(t.xform * p);
  polyline(s, pts, false);
  if (!e.hasArrowHead) return;
  // Used when the leader has no dimension style that opens.
  double asz = 0.18, scale = 1;
  if (auto ds = e.dimStyle.openAs<OdDbDimStyleTableRecord>()) { asz = ds->dimasz(); scale = ds->dimscale() > 0 ? ds->dimscale() : 1; }
  // The points are already in world units, so the head's size and the normal are brought there
  // too. A size of 0.18 with a style scale of 50 gives 9, times the scale of the transform. The
  // null block id selects the default arrow.
  arrowHead(s, OdDbObjectId(), e, t, pts[0], pts[1], asz * scale * t.xform.scale(), t.xform * e.normal);
}

void OdGiVectorizer::mleader(const OdDbMLeader& e, const Style& s, const Traits& t) {
  // The leader and text colours are the entity's when by block, its layer's when by layer.
  auto colorOf = [&](const OdCmColor& c) {
    if (c.isByColor()) return OdGiColor::rgb(c.rgb());
    if (c.isByLayer()) {
      const auto* lr = stubAs<OdDbLayerTableRecord>(s.layer);
      if (lr && lr->color.isByColor()) return OdGiColor::rgb(lr->color.rgb());
      int i = lr ? lr->color.colorIndex() : 7;
      return OdGiColor::index(i >= 1 && i <= 255 ? i : 7);
    }
    int i = c.colorIndex();
    return i >= 1 && i <= 255 && !c.isByBlock() ? OdGiColor::index(i) : s.color;
  };
  Style ls = s, ts = s;
  ls.color = colorOf(e.lineColor);
  ts.color = colorOf(e.textColor);
  const double arrow = (e.arrowSize > 0 ? e.arrowSize : 0.18) * t.xform.scale();
  for (const auto& l : e.leaders) {
    for (const auto& ln : l.lines) {
      std::vector<OdGePoint3d> pts;
      for (const auto& p : ln.points) pts.push_back(t.xform * p);
      // A line is stored from the arrow's tip onwards; the landing point closes it, so a line with
      // one stored point still has a direction for its head.
      pts.push_back(t.xform * l.landing);
      polyline(ls, pts, false);
      if (pts.size() >= 2) arrowHead(ls, e.arrowHead, e, t, pts[0], pts[1], arrow, t.xform * e.normal);
    }
    if (l.doglegLength > 0) polyline(ls, {t.xform * l.landing, t.xform * (l.landing + l.dogleg.normal() * l.doglegLength)}, false);
  }
  if (e.contentType == 2 && !e.text.isEmpty()) {
    // A temporary text carries the leader's text through the same layout as an ordinary one; the
    // fields not set here keep their defaults.
    OdDbMText m;
    m.contents = e.text;
    m.location = e.textLocation;
    m.direction = e.textDirection;
    m.normal = e.normal;
    m.textHeight = e.textHeight;
    m.width = e.textWidth;
    m.textStyle = e.textStyle;
    mtext(m, ts, t);
  } else if (e.contentType == 1 && !e.blockContent.isNull()) {
    auto btr = e.blockContent.openAs<OdDbBlockTableRecord>();
    OdGePoint3d base = btr ? btr->origin : OdGePoint3d();
    // Read from right to left: the block's base point goes to the origin, is scaled and turned
    // there, laid into the leader's plane and moved to its place. The base point therefore lands
    // on blockPosition.
    OdGeMatrix3d bm = OdGeMatrix3d::translation(e.blockPosition.asVector()) * OdGeMatrix3d::planeToWorld(e.normal) *
                      OdGeMatrix3d::rotation(e.blockRotation, OdGeVector3d::kZAxis) *
                      OdGeMatrix3d::scaling(e.blockScale.x, e.blockScale.y, e.blockScale.z) * OdGeMatrix3d::translation(-base.asVector());
    block(e.blockContent, e, t, t.xform * bm, true);
  }
}

// ---------------------------------------------------------------------------------------------------
// gradient fills

namespace {
// The part of a loop where p.n >= c (one step of convex clipping; even-odd parity is kept).
void clipLoopToHalfPlane(const std::vector<OdGePoint2d>& in, const OdGeVector2d& n, double c, std::vector<OdGePoint2d>& out) {
  // `in` and `out` must be different vectors, since the result is cleared before the input is
  // read. A loop that lies wholly outside leaves it empty.
  out.clear();
  const size_t k = in.size();
  for (size_t i = 0; i < k; ++i) {
    const OdGePoint2d& a = in[i];
    const OdGePoint2d& b = in[(i + 1) % k];
    double da = a.x * n.x + a.y * n.y - c, db = b.x * n.x + b.y * n.y - c;
    if (da >= 0) out.push_back(a);
    // Where a side crosses the border a point is added, at the share given by the two distances: 3
    // inside and 1 outside give 3/4 of the way from a to b.
    if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
}

// 0xRRGGBB of a gradient colour; index colours through the standard colour table.
uint32_t gradientRgb(const OdCmColor& c, uint32_t fallback) {
  if (c.isByColor()) return c.rgb() & 0xFFFFFF;
  int i = c.colorIndex();
  if (i < 1 || i > 255) return fallback;
  ODCOLORREF v = odcmColorOfIndex(i);
  return (ODGETRED(v) << 16) | (ODGETGREEN(v) << 8) | ODGETBLUE(v);
}

// Mixes each colour channel separately and rounds it; t is limited to 0 to 1. Black and white at
// 0.5 give 0x808080.
uint32_t mixRgb(uint32_t a, uint32_t b, double t) {
  t = std::max(0.0, std::min(1.0, t));
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    double ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
    out |= uint32_t(std::lround(ca + (cb - ca) * t)) << sh;
  }
  return out;
}
}  // namespace

// Fills the loops with bands of even colour: strips across the direction for linear kinds, discs
// drawn over each other for the round ones. toWorld must already hold the hatch's elevation.
void OdGiVectorizer::gradientHatch(const OdDbHatch& e, const Style& s, const std::vector<std::vector<OdGePoint2d>>& loops,
                                   const OdGeMatrix3d& toWorld) {
  // colours: the first, and the second given or made from the first by the tint (0 dark .. 1 light)
  uint32_t entityRgb = 0xFFFFFF;
  if (s.color.isIndex()) {
    ODCOLORREF v = odcmColorOfIndex(s.color.colorIndex());
    entityRgb = (ODGETRED(v) << 16) | (ODGETGREEN(v) << 8) | ODGETBLUE(v);
  } else if (!s.color.isBackground()) entityRgb = s.color.rrggbb();
  uint32_t c1 = gradientRgb(e.gradientColors[0], entityRgb), c2;
  if (e.gradientColors.size() >= 2) c2 = gradientRgb(e.gradientColors[1], entityRgb);
  else {
    double tint = std::isfinite(e.gradientTint) ? std::max(0.0, std::min(1.0, e.gradientTint)) : 0.5;
    // A tint above one half leads from the first colour towards white and one below it towards
    // black: 0.75 is halfway to white, and 0.25 is halfway between black and the colour.
    c2 = tint >= 0.5 ? mixRgb(c1, 0xFFFFFF, (tint - 0.5) * 2) : mixRgb(0, c1, tint * 2);
  }
  std::string kind = e.gradientName.toUtf8();
  for (auto& ch : kind) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  // The prefixes are taken off in this order, so "GR_INVSPHERICAL" becomes "SPHERICAL" with
  // inverse set.
  if (kind.compare(0, 3, "GR_") == 0) kind = kind.substr(3);
  bool inverse = kind.compare(0, 3, "INV") == 0;
  if (inverse) kind = kind.substr(3);
  const bool radial = kind == "SPHERICAL" || kind == "HEMISPHERICAL";
  // the loops' box along the gradient's direction d and across it (n)
  double angle = std::isfinite(e.gradientAngle) ? e.gradientAngle : 0;
  OdGeVector2d d(std::cos(angle), std::sin(angle)), n(-d.y, d.x);
  double t0 = 1e300, t1 = -1e300, q0 = 1e300, q1 = -1e300;
  for (const auto& l : loops)
    for (const auto& p : l) {
      double tp = p.x * d.x + p.y * d.y, qp = p.x * n.x + p.y * n.y;
      t0 = std::min(t0, tp); t1 = std::max(t1, tp); q0 = std::min(q0, qp); q1 = std::max(q1, qp);
    }
  // A box without extent in either direction has nothing to fill, and the strips would have no
  // width.
  if (!(t1 > t0) || !(q1 > q0) || !std::isfinite(t1 - t0) || !std::isfinite(q1 - q0)) return;
  double shift = std::isfinite(e.gradientShift) ? std::max(0.0, std::min(1.0, e.gradientShift)) : 0;
  // The shift lies in 0 to 1, so the centre lies between 0.25 and 0.5. Neither division in the
  // profile below can therefore meet a zero.
  double centre = 0.5 - 0.25 * shift;  // the profile's centre across the box, moved by the shift
  // s: 0 shows the first colour, 1 the second; x is the position across the box (0..1) or the radius (0..1)
  auto profile = [&](double x) {
    double v;
    if (kind == "CYLINDER") {
      // A parabola that is 1 at the centre and 0 at both edges, stretched separately on each side.
      // With the centre at 0.5, x = 0.25 gives u = -0.5 and a value of 0.75.
      double u = x < centre ? (x - centre) / centre : (x - centre) / (1 - centre);
      v = 1 - u * u;
    } else if (kind == "CURVED") v = 1 - (1 - x) * (1 - x);
    else if (radial) v = 1 - x;
    else v = x;  // LINEAR and anything unknown
    return inverse ? 1 - v : v;
  };
  // The largest difference in one channel sets the number of bands, about one for each 4 steps of
  // colour: 255 gives 64 bands, 200 gives 51, and equal colours still give 2.
  int spread = 0;
  for (int sh = 0; sh <= 16; sh += 8) spread = std::max(spread, std::abs(int((c1 >> sh) & 0xFF) - int((c2 >> sh) & 0xFF)));
  const int bands = std::max(2, std::min(64, spread / 4 + 1));
  auto emit = [&](uint32_t rgb, const std::vector<std::vector<OdGePoint2d>>& parts) {
    std::vector<std::vector<OdGePoint3d>> wl;
    for (const auto& l : parts) {
      if (l.size() < 3) continue;
      wl.emplace_back();
      for (const auto& p : l) wl.back().push_back(toWorld * OdGePoint3d(p.x, p.y, 0));
    }
    if (wl.empty()) return;
    Style fill = s;
    fill.color = OdGiColor::rgb(rgb);
    polygon(fill, wl);
  };
  std::vector<OdGePoint2d> a, b;
  std::vector<std::vector<OdGePoint2d>> parts;
  if (!radial) {
    // strips across the direction, each clipped out of the loops
    const double T = t1 - t0;
    for (int k = 0; k < bands; ++k) {
      double lo = t0 + T * k / bands, hi = t0 + T * (k + 1) / bands;
      parts.clear();
      for (const auto& l : loops) {
        // The first and last strips are opened by one unit beyond the box, so that rounding cannot
        // cut off points lying on its edge. The second clip uses the reversed direction to keep
        // what lies below `hi`.
        clipLoopToHalfPlane(l, d, k == 0 ? lo - 1 : lo, a);
        clipLoopToHalfPlane(a, -d, k == bands - 1 ? -hi - 1 : -hi, b);
        if (b.size() >= 3) parts.push_back(b);
      }
      // Each band is coloured by the profile at its middle.
      emit(mixRgb(c1, c2, profile((k + 0.5) / bands)), parts);
    }
    return;
  }
  // discs from the outside in, each painted over the last: hemispheres are centred on the lower edge
  double ct = t0 + (t1 - t0) * centre, cq = kind == "HEMISPHERICAL" ? q0 : q0 + (q1 - q0) * centre;
  // Back from the position along and across the direction to the coordinates of the hatch plane.
  OdGePoint2d c(d.x * ct + n.x * cq, d.y * ct + n.y * cq);
  double R = 0;
  // The radius reaches the farthest point of the loops, so the outermost disc covers them all.
  for (const auto& l : loops)
    for (const auto& p : l) R = std::max(R, p.distanceTo(c));
  if (!(R > 0)) return;
  constexpr int kSides = 64;  // each disc is the polygon whose sides touch its circle
  // The order matters: a smaller disc must come after the larger one it covers.
  for (int k = bands - 1; k >= 0; --k) {
    double r = R * (k + 1) / bands;
    parts.clear();
    for (const auto& l : loops) {
      a = l;
      // The outermost disc is not clipped, as the loops lie wholly inside it.
      if (k < bands - 1) {
        for (int i = 0; i < kSides && a.size() >= 3; ++i) {
          double ang = 2 * kPi * i / kSides;
          OdGeVector2d out(std::cos(ang), std::sin(ang));
          clipLoopToHalfPlane(a, -out, -(r + c.x * out.x + c.y * out.y), b);  // (p - c).out <= r
          a.swap(b);
        }
      }
      if (a.size() >= 3) parts.push_back(a);
    }
    // The position is the share of the radius. For round kinds the profile falls outwards, so the
    // second colour stands at the centre and the first at the rim, unless the kind is inverted.
    emit(mixRgb(c1, c2, profile((k + 0.5) / bands)), parts);
  }
}

// ---------------------------------------------------------------------------------------------------
// raster images

void OdGiVectorizer::rasterImage(const OdDbRasterImage& e, const Style& s, const Traits& t) {
  const OdGeMatrix3d& m = t.xform;
  double w = e.size.x, h = e.size.y;
  OdGePoint3d c[4];
  e.getVertices(c);
  std::vector<OdGePoint3d> frame = {m * c[0], m * c[1], m * c[2], m * c[3]};
  // An image without a usable pixel size shows only its frame.
  if (!(w > 0) || !(h > 0) || w > 1e6 || h > 1e6) {
    polyline(s, frame, true, false);
    return;
  }
  if (!room(frame.size())) return;
  OdGiImageRun run;
  run.width = w;
  run.height = h;
  // The origin is the lower left corner. The run starts at the upper left one and its v points
  // down, the order in which pixel rows are counted.
  OdGePoint3d upperLeft = e.origin + e.vVector * h;
  run.origin = m * upperLeft;
  run.u = m * e.uVector;
  run.v = m * (-e.vVector);
  if (e.clipping && e.clipBoundary.size() >= 2) {
    // boundary vertices in pixels from the upper-left pixel's centre, y down
    auto at = [&](double x, double y) { return m * (upperLeft + e.uVector * (x + 0.5) - e.vVector * (y + 0.5)); };
    const auto& cb = e.clipBoundary;
    // Two points are opposite corners of a rectangle, which is written out as four; more points
    // are the polygon itself.
    if (e.clipType == 1 || cb.size() == 2) {
      run.clip = {at(cb[0].x, cb[0].y), at(cb[1].x, cb[0].y), at(cb[1].x, cb[1].y), at(cb[0].x, cb[1].y)};
    } else {
      for (const auto& p : cb) run.clip.push_back(at(p.x, p.y));
      // A boundary that repeats its first point at the end loses the repeat.
      if (run.clip.size() > 3 && run.clip.front() == run.clip.back()) run.clip.pop_back();
    }
    run.clipInverted = e.clipInverted;
    // With an ordinary clip the visible part is the frame. An inverted clip hides the inside, so
    // the frame stays that of the whole image.
    if (!run.clipInverted) frame = run.clip;
  }
  run.brightness = e.brightness;
  run.contrast = e.contrast;
  run.fade = e.fade;
  run.transparent = (e.displayFlags & OdDbRasterImage::kTransparent) != 0;
  if (auto def = e.imageDef.openAs<OdDbRasterImageDef>()) {
    if (e.displayFlags & OdDbRasterImage::kShow) {
      run.imageDef = e.imageDef.stub();
      // A definition with embedded data needs no file, so no search is made for it.
      if (def->embeddedData.empty() && !def->fileName.isEmpty()) {
        // Searched once per definition: a drawing may place one image many times.
        auto found = m_imagePaths.find(run.imageDef);
        if (found == m_imagePaths.end()) {
          // Stands in only when the database has no services of its own. The lock below is held
          // while the file is searched, and the path found is kept for later images of the same
          // definition.
          OdDbHostAppServices fallback;
          OdDbHostAppServices* services = m_db.appServices() ? m_db.appServices() : &fallback;
          std::lock_guard<std::recursive_mutex> host(OdGiShxFontCache::hostCalls());
          found = m_imagePaths.emplace(run.imageDef, services->findFile(def->fileName, const_cast<OdDbDatabase*>(&m_db),
                                                                        OdDbHostAppServices::kDefault)).first;
        }
        run.sourcePath = found->second;
      }
    }
  }
  // Nothing has been appended up to here, so a bad point in the frame or the clip can still drop
  // the whole image.
  for (const auto& p : frame)
    if (!finite(p)) return;
  for (const auto& p : run.clip)
    if (!finite(p)) return;
  OdGiPrimitive prim = primitive(OdGiPrimitive::kImage, s);
  prim.closed = true;
  // The frame goes into the point list as the image's outline, and recordEntity takes the extents
  // from there; the run itself is a single part.
  prim.firstPoint = uint32_t(m_out.points.size());
  prim.numPoints = uint32_t(frame.size());
  prim.firstPart = uint32_t(m_out.images.size());
  prim.numParts = 1;
  m_out.points.append(frame.data(), frame.size());
  m_out.images.push_back(std::move(run));
  m_out.primitives.push_back(prim);
}
