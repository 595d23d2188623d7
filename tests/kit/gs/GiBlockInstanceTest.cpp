// Top-level block references share their block's primitives: what is drawn, picked and measured stays what each
// reference drawn in place gave, while the list holds a block once for all its references.
#include "GsTestSupport.h"
#include "kit/gs/GiVectorizer.h"
#include "kit/gs/GsView.h"
#include <cmath>
#include <filesystem>

namespace {

// Builds small drawings in memory or reads them from files, makes their display lists with block
// sharing on and off, and checks that both say the same. The builder's helpers append entities to
// a block or to model space; the vectorizing helper then walks model space into a list. The
// sharing list holds instances that point into a common run of block primitives, so they are
// expanded to world geometry before the two lists are compared entity by entity. Rendered pixels
// are compared last. Some tests also check list sizes, frozen layers, picking and the walk's
// budget directly.
struct Drawing {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  OdDbBlockTableRecordPtr modelSpace() const { return db->getModelSpaceId().openAs<OdDbBlockTableRecord>(); }
  OdDbBlockTableRecordPtr block(const wchar_t* name) const { return gstest::addBlock(db, name); }
  OdDbObjectId layer(const wchar_t* name, int color) { return gstest::addLayer(db, name, color); }
  // The default colour 0 makes the line take the reference's colour, so references of different
  // colours can't use one definition. A null layer leaves the entity on the layer it was created
  // with.
  static void line(const OdDbBlockTableRecordPtr& owner, OdGePoint3d a, OdGePoint3d b, int color = 0, OdDbObjectId layer = {}) {
    auto l = odMake<OdDbLine>();
    l->start = a;
    l->end = b;
    l->setColorIndex(color);  // 0: ByBlock
    if (!layer.isNull()) l->setLayer(layer);
    owner->appendOdDbEntity(l);
  }
  static void circle(const OdDbBlockTableRecordPtr& owner, OdGePoint3d c, double r) {
    auto e = odMake<OdDbCircle>();
    e->center = c;
    e->radius = r;
    e->setColorIndex(0);
    owner->appendOdDbEntity(e);
  }
  // Colour 256 is ByLayer. The returned id is that of the reference, not of the block it shows.
  static OdDbObjectId insert(const OdDbBlockTableRecordPtr& owner, const OdDbBlockTableRecordPtr& block, OdGePoint3d at,
                             double rotation = 0, OdGeVector3d scale = {1, 1, 1}, int color = 256, OdDbObjectId layer = {}) {
    auto r = odMake<OdDbBlockReference>();
    r->blockRecord = block->objectId();
    r->position = at;
    r->rotation = rotation;
    r->scale = scale;
    r->setColorIndex(color);
    if (!layer.isNull()) r->setLayer(layer);
    return owner->appendOdDbEntity(r);
  }
};

OdGiDisplayList vectorize(const OdDbDatabasePtr& db, bool share) {
  OdGiDisplayList list;
  OdGiVectorizer v(*db, list);
  // The switch is set before the walk, because the walk is what fills the list.
  v.shareBlockDefinitions(share);
  v.vectorizeBlock(db->getModelSpaceId());
  return list;
}

// Every primitive of an entity record as world geometry: kind, colour, layers and points (curves tessellated).
struct WorldPrimitive {
  // Holds what must match exactly; the points are kept apart because they are compared with a
  // tolerance.
  std::string what;
  std::vector<OdGePoint3d> points;
};
// Returns the primitives of one entity in drawing order, with instances replaced by what they
// stand for. A reference to a block of 51 primitives gives 51 entries whether it was stored as one
// instance or drawn in place, so the results can be compared index by index.
std::vector<WorldPrimitive> worldGeometry(const OdGiDisplayList& list, size_t index) {
  const OdGiEntityRecord& rec = list.entities[index];
  const uint32_t outerLayer = list.outerLayerOf(index);
  std::vector<WorldPrimitive> out;
  std::vector<OdGePoint3d> pts;
  // The outer layer and the offset are passed in rather than read from the primitive: a block
  // primitive is stored once for references at different places and on different layers, so
  // neither can belong to it.
  auto add = [&](const OdGiPrimitive& p, uint32_t outerLayer, const OdGeVector3d& offset) {
    // Style and layer numbers are positions in this list's own tables and may differ between the
    // two lists. They are resolved here to colours, line weights and layer addresses, which agree
    // for lists made from the same database.
    const OdGiPrimitiveStyle& look = list.styleOf(p);
    std::string s = std::to_string(p.kind) + " " + std::to_string(look.color.raw()) + " " + std::to_string(look.lineWeight) + " " +
                    std::to_string(reinterpret_cast<uintptr_t>(list.layerOf(look.layer))) + " " +
                    std::to_string(reinterpret_cast<uintptr_t>(list.layerOf(outerLayer)));
    // A text gives a single point, its shifted origin; its characters go into the string, so that
    // a different wording fails the exact comparison.
    if (p.kind == OdGiPrimitive::kText) {
      const OdGiTextRun t = list.text(p.text());
      pts = {t.origin + offset};
      s += " " + OdString(std::wstring(t.text)).toUtf8();
    } else {
      list.pathPoints(p, pts, 50, offset);
    }
    out.push_back({s, pts});
  };
  for (uint32_t k = 0; k < rec.numPrimitives; ++k) {
    const OdGiPrimitive& p = list.primitives[rec.firstPrimitive + k];
    if (p.kind != OdGiPrimitive::kInstance) {
      add(p, outerLayer, OdGeVector3d());
      continue;
    }
    // An instance names a run in blockPrimitives and the shift that brings it to this reference.
    // Rotation, scale and colour are already in the stored primitives, so adding the offset is
    // enough.
    const OdGiBlockInstance& in = list.instances[p.instance()];
    for (uint32_t i = 0; i < in.numPrimitives; ++i) add(list.blockPrimitives[in.firstPrimitive + i], outerLayer, in.offset);
  }
  return out;
}

// Two invalid extents count as the same, and their corner points are then not looked at.
bool sameExtents(const OdGeExtents3d& a, const OdGeExtents3d& b) {
  if (a.isValidExtents() != b.isValidExtents()) return false;
  return !a.isValidExtents() || (a.minPoint() == b.minPoint() && a.maxPoint() == b.maxPoint());
}

// The lists of a drawing with and without shared blocks hold the same entities with the same world geometry and
// extents; the pictures are the same pixels.
void expectSameAsDrawnInPlace(const OdDbDatabasePtr& db, const std::string& what) {
  // Both lists come from the same database, so entity ids and layer addresses can be compared
  // directly.
  const OdGiDisplayList shared = vectorize(db, true), inPlace = vectorize(db, false);
  // Fatal, because the loop below uses one index for both lists. The counts of primitives and
  // points are asserted for the same reason.
  ASSERT_EQ(shared.entities.size(), inPlace.entities.size()) << what;
  EXPECT_EQ(shared.truncated, inPlace.truncated) << what;
  EXPECT_EQ(shared.failures, inPlace.failures) << what;
  EXPECT_TRUE(sameExtents(shared.extents, inPlace.extents)) << what;
  for (size_t i = 0; i < shared.entities.size(); ++i) {
    const auto &a = shared.entities[i], &b = inPlace.entities[i];
    ASSERT_EQ(a.id, b.id) << what << " entity " << i;
    EXPECT_EQ(a.unbounded, b.unbounded) << what << " entity " << i;
    EXPECT_TRUE(sameExtents(shared.extentsOf(i), inPlace.extentsOf(i))) << what << " entity " << i;
    // The same points, to the last bits that walking a dash pattern or a nested transform from another origin
    // rounds apart.
    const auto ga = worldGeometry(shared, i), gb = worldGeometry(inPlace, i);
    ASSERT_EQ(ga.size(), gb.size()) << what << " entity " << i;
    for (size_t k = 0; k < ga.size(); ++k) {
      ASSERT_EQ(ga[k].what, gb[k].what) << what << " entity " << i << " primitive " << k;
      ASSERT_EQ(ga[k].points.size(), gb[k].points.size()) << what << " entity " << i << " primitive " << k;
      for (size_t j = 0; j < ga[k].points.size(); ++j) {
        const OdGePoint3d &p = ga[k].points[j], &q = gb[k].points[j];
        // The tolerance grows with the coordinates: near the origin it is 1e-9, while at (1e6,
        // -3e5) it is about 1.3e-3, as doubles lose absolute precision far out.
        const double tol = 1e-9 * (1 + std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z));
        ASSERT_LE(p.distanceTo(q), tol) << what << " entity " << i << " primitive " << k << " point " << j;
      }
    }
  }
  // The two renderings differ only in the last argument.
  gstest::Rendered a = gstest::render(db, 200, 150, ODRGB(255, 255, 255), true, true),
                   b = gstest::render(db, 200, 150, ODRGB(255, 255, 255), true, false);
  // Without a view there is no picture, so the check ends before a pixel is read.
  if (a.device->numViews() == 0) return;
  long differing = 0;
  for (long y = 0; y < 150; ++y)
    for (long x = 0; x < 200; ++x) differing += a.at(x, y) != b.at(x, y);
  EXPECT_EQ(differing, 0) << what;
}

TEST(GiBlockInstance, ReferencesOfOneRotationScaleAndByBlockPropertiesShareOneDefinition) {
  Drawing d;
  auto part = d.block(L"PART");
  // Fifty lines and the circle below make the 51 primitives that the counts at the end rely on.
  for (int i = 0; i < 50; ++i) Drawing::line(part, OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0));
  Drawing::circle(part, OdGePoint3d(0.5, 0.5, 0), 0.25);
  auto ms = d.modelSpace();
  const OdDbObjectId red = d.layer(L"RED", 1);
  // These references differ only in position, so they must fall on one definition. Positions far
  // from the origin, with fractional steps, also put the offset arithmetic to work in the
  // comparison with drawing in place.
  for (int i = 0; i < 1000; ++i) Drawing::insert(ms, part, OdGePoint3d(1e6 + i * 60.25, -3e5 + (i % 7) * 1.1, 0));
  Drawing::insert(ms, part, OdGePoint3d(0, 0, 0), 0.3);                           // another rotation
  Drawing::insert(ms, part, OdGePoint3d(0, 0, 0), 0, OdGeVector3d(1, -1, 1));     // mirrored
  Drawing::insert(ms, part, OdGePoint3d(0, 0, 0), 0, {1, 1, 1}, 3);                // another ByBlock colour
  Drawing::insert(ms, part, OdGePoint3d(0, 0, 0), 0, {1, 1, 1}, 256, red);         // layer 0 becomes another layer
  const OdGiDisplayList list = vectorize(d.db, true);
  EXPECT_EQ(list.primitives.size(), 1004u);             // one instance a reference
  EXPECT_EQ(list.blockPrimitives.size(), 5u * 51);      // five definitions of 51 primitives
  // The 50 lines need 100 points a definition, which leaves one for the circle: a circle stored as
  // a tessellated curve would break this bound.
  EXPECT_LE(list.points.size(), 5u * 101);
  EXPECT_EQ(vectorize(d.db, false).primitives.size(), 1004u * 51);
  expectSameAsDrawnInPlace(d.db, "generated");
}

TEST(GiBlockInstance, LayersInsideSharedBlocksAndTheReferencesOwnHideWhatTheyHold) {
  Drawing d;
  const OdDbObjectId inner = d.layer(L"INNER", 2), outer = d.layer(L"OUTER", 3);
  auto part = d.block(L"PART");
  // Both lines have a fixed colour, so what shows depends on the layers being frozen and not on
  // their colours.
  Drawing::line(part, OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), 1);          // layer 0: the reference's
  Drawing::line(part, OdGePoint3d(0, 5, 0), OdGePoint3d(10, 5, 0), 1, inner);   // its own layer
  auto ms = d.modelSpace();
  Drawing::insert(ms, part, OdGePoint3d(0, 0, 0));
  Drawing::insert(ms, part, OdGePoint3d(0, 20, 0), 0, {1, 1, 1}, 256, outer);
  // The flags say whether the lower and the upper line of the first reference (y 0 and 5) and of
  // the second (y 20 and 25) show. Freezing the block's inner layer hides the upper line of both;
  // freezing the second reference's layer hides its whole content, the line on the inner layer
  // included.
  struct Case { const char* what; OdDbObjectId frozen; bool low0, high0, low1, high1; };
  const Case cases[] = {
      {"nothing frozen", {}, true, true, true, true},
      {"the block's own layer", inner, true, false, true, false},
      {"the second reference's layer", outer, true, true, false, false},
  };
  for (const auto& c : cases) {
    // Both layers are set on every pass, which thaws the one frozen by the case before. The null
    // id of the first case matches neither.
    for (const auto& id : {inner, outer}) id.openAs<OdDbLayerTableRecord>()->setIsFrozen(id == c.frozen);
    auto r = gstest::render(d.db, 200, 200);
    // Zoomed to extents: the lines at y 0, 5, 20 and 25 across the middle of the picture.
    OdGeMatrix3d m = r.view()->worldToDeviceMatrix();
    auto inkAt = [&](double y) {
      OdGePoint3d p = m * OdGePoint3d(5, y, 0);
      long ink = 0;
      // One pixel above and below is sampled too, since the cast to whole pixels may land beside
      // the line.
      for (long dy = -1; dy <= 1; ++dy) ink += r.at(long(p.x), long(p.y) + dy) != ODRGB(255, 255, 255);
      return ink > 0;
    };
    EXPECT_EQ(inkAt(0), c.low0) << c.what;
    EXPECT_EQ(inkAt(5), c.high0) << c.what;
    EXPECT_EQ(inkAt(20), c.low1) << c.what;
    EXPECT_EQ(inkAt(25), c.high1) << c.what;
    // Picking finds what shows: a box around the second reference's lower line.
    OdGePoint3d a = m * OdGePoint3d(4, 19, 0), b = m * OdGePoint3d(6, 21, 0);
    OdGsDCPoint box[2] = {OdGsDCPoint(long(a.x), long(a.y)), OdGsDCPoint(long(b.x), long(b.y))};
    struct Count : OdGsSelectionReactor {
      int n = 0;
      bool selected(const OdDbObjectId&, OdGsView*) override { return ++n, true; }
    } picked;
    // The line runs from x 0 to 10 and the box only from 4 to 6, so it takes a crossing selection
    // to find it.
    r.view()->select(box, 2, &picked, OdGsView::kCrossing);
    // The box spans y 19 to 21 and misses the upper line at 25. One is expected, as the reactor is
    // told of the reference and not of its primitives.
    EXPECT_EQ(picked.n, c.low1 ? 1 : 0) << c.what;
  }
}

TEST(GiBlockInstance, SharedBlocksCostTheWalkWhatTheyDrawSoManyReferencesStayBounded) {
  // 2000 references of a block of 2000 lines draw 4 million lines: past the walk's budget, though the list would
  // hold them in one definition.
  Drawing d;
  auto part = d.block(L"BIG");
  for (int i = 0; i < 2000; ++i) Drawing::line(part, OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0));
  auto ms = d.modelSpace();
  for (int i = 0; i < 2000; ++i) Drawing::insert(ms, part, OdGePoint3d(0, i * 2, 0));
  const OdGiDisplayList list = vectorize(d.db, true);
  EXPECT_TRUE(list.truncated);
  // The definition is there once and whole, although the walk stopped early.
  EXPECT_EQ(list.blockPrimitives.size(), 2000u);
  // Each primitive at the top level is an instance standing for 2000 lines.
  const size_t drawnLines = list.primitives.size() * 2000;
  // The walk may draw its budget plus the work allowance of each of the 2000 references, and no
  // more.
  EXPECT_LE(drawnLines, size_t(OdDbBlockWalk::kDefaultBudget + OdGiVectorizer::kWorkPerEntity * 2000));
  // Guards against a walk that gives up too soon: over 100 references means more than 200,000
  // lines drawn.
  EXPECT_GT(list.primitives.size(), 100u);
}

TEST(GiBlockInstance, HostileAndFixtureDrawingsDrawAsInPlace) {
  GS_NEED_FIXTURES();
  for (const char* name : {"blocks.dxf"}) expectSameAsDrawnInPlace(gstest::read(gstest::fixtures() + "/" + name), name);
}

TEST(GiBlockInstance, CorpusDrawingsWithBlockReferencesDrawAsInPlace) {
  int compared = 0;
  const int read = gstest::forEachCorpusDrawing(4u << 20, [&](const OdDbDatabasePtr& db, const std::string& path) {
    bool references = false;
    // Looks only at the entities directly in model space; an id that doesn't open as an entity is
    // passed over.
    for (const auto& id : db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities())
      if (auto e = id.openAs<OdDbEntity>())
        references = references || e->entityKind() == OdDbEntityKind::kBlockReference ||
                     e->entityKind() == OdDbEntityKind::kMInsertBlock;
    // A drawing without references has nothing to share, so it is left out and not counted.
    if (!references) return;
    expectSameAsDrawnInPlace(db, path);
    ++compared;
  });
  if (read < 0) GTEST_SKIP() << "no corpus at " << gstest::corpusDir();
  // Keeps the test from passing when hardly a drawing was compared.
  EXPECT_GT(compared, 10);
}

}  // namespace
