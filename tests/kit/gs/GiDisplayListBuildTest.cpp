// A display list built in ranges on several threads is the list one walk over the block makes: every vector, every
// index and every flag, and so every picture drawn from it.
#include "GsTestSupport.h"
#include "kit/WorkerThreads.h"
#include "kit/gs/GiDisplayListBuild.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Builds the display list of a block with one thread and with several, and requires the same list
// down to the bits of its doubles. A set of overloads compares the element types; a template runs
// them over each vector, and one function applies that to the whole list. Generated plans supply
// the mixture of entities, layers and blocks that ranges must agree on, and corpus drawings add
// real content. One thread is the serial reference throughout. Element comparisons need both lists
// to come from one database, because ids and layer addresses are part of them.
OdGiDisplayList build(const OdDbDatabasePtr& db, unsigned threads, bool share = true) {
  OdGiDisplayList list;
  OdGiDisplayListBuild::build(*db, db->getModelSpaceId(), share, list, threads);
  return list;
}

// Compares representations, not values: 0.0 and -0.0 differ here though == calls them equal, and a
// NaN matches a NaN of the same bits though == would reject it.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(const OdGePoint3d& a, const OdGePoint3d& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }
bool same(const OdGeVector3d& a, const OdGeVector3d& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }
// Validity isn't asked for, so two empty extents are the same only if their stored corners are.
bool same(const OdGeExtents3d& a, const OdGeExtents3d& b) { return same(a.minPoint(), b.minPoint()) && same(a.maxPoint(), b.maxPoint()); }
// firstPoint and firstPart are positions in the list's vectors. Equal shapes stored at other
// positions therefore fail, which is how a range joined with a wrong shift would show.
bool same(const OdGiPrimitive& a, const OdGiPrimitive& b) {
  return a.kind == b.kind && a.closed == b.closed && a.style == b.style && a.firstPoint == b.firstPoint &&
         a.numPoints == b.numPoints && a.firstPart == b.firstPart && a.numParts == b.numParts;
}
bool same(const OdGiArcRecord& a, const OdGiArcRecord& b) {
  return sameBits(a.centerX, b.centerX) && sameBits(a.centerY, b.centerY) && sameBits(a.xAxisX, b.xAxisX) && sameBits(a.xAxisY, b.xAxisY) &&
         sameBits(a.start, b.start) && sameBits(a.sweep, b.sweep) && a.segment == b.segment && a.raised == b.raised && a.yAxis == b.yAxis;
}
// The characters lie in a vector of their own and are compared there; here only their position and
// count must agree.
bool same(const OdGiTextRecord& a, const OdGiTextRecord& b) {
  return a.firstChar == b.firstChar && a.numChars == b.numChars && sameBits(a.originX, b.originX) && sameBits(a.originY, b.originY) &&
         sameBits(a.xDirX, b.xDirX) && sameBits(a.xDirY, b.xDirY) &&
         sameBits(a.estimatedWidth, b.estimatedWidth) && a.font == b.font && a.raised == b.raised && a.extra == b.extra;
}
bool same(wchar_t a, wchar_t b) { return a == b; }
bool same(const OdGiTextFont& a, const OdGiTextFont& b) { return a.typeface == b.typeface && a.bold == b.bold && a.italic == b.italic; }
bool same(const OdGiImageRun& a, const OdGiImageRun& b) {
  // The sizes are checked first because the loop indexes both clips by the length of the first.
  if (a.clip.size() != b.clip.size()) return false;
  for (size_t i = 0; i < a.clip.size(); ++i)
    if (!same(a.clip[i], b.clip[i])) return false;
  return a.sourcePath == b.sourcePath && a.imageDef == b.imageDef && sameBits(a.width, b.width) && sameBits(a.height, b.height) &&
         same(a.origin, b.origin) && same(a.u, b.u) && same(a.v, b.v) && a.clipInverted == b.clipInverted && a.brightness == b.brightness &&
         a.contrast == b.contrast && a.fade == b.fade && a.transparent == b.transparent;
}
bool same(const OdGiEntityRecord& a, const OdGiEntityRecord& b) {
  return a.id == b.id && a.owned == b.owned && a.ownLayer == b.ownLayer && a.firstPrimitive == b.firstPrimitive && a.numPrimitives == b.numPrimitives &&
         a.unbounded == b.unbounded && a.flat == b.flat && sameBits(a.minX, b.minX) && sameBits(a.minY, b.minY) &&
         sameBits(a.maxX, b.maxX) && sameBits(a.maxY, b.maxY);
}
bool same(const OdGiBlockInstance& a, const OdGiBlockInstance& b) {
  return same(a.offset, b.offset) && a.firstPrimitive == b.firstPrimitive && a.numPrimitives == b.numPrimitives;
}
bool same(const std::pair<uint32_t, uint32_t>& a, const std::pair<uint32_t, uint32_t>& b) { return a == b; }
// Extents inside a pair need an overload of their own, so that they too are compared by bits.
bool same(const std::pair<uint32_t, OdGeExtents3d>& a, const std::pair<uint32_t, OdGeExtents3d>& b) {
  return a.first == b.first && same(a.second, b.second);
}
bool same(uint32_t a, uint32_t b) { return a == b; }
bool same(const OdGiPrimitiveStyle& a, const OdGiPrimitiveStyle& b) { return a == b; }
// Compares addresses, which identify a layer only within one database.
bool same(const OdDbStub* a, const OdDbStub* b) { return a == b; }

// Text for a failure message: the positions and counts show whether a primitive differs in itself
// or has only been shifted.
std::string describe(const OdGiPrimitive& p) {
  return "kind " + std::to_string(p.kind) + " closed " + std::to_string(p.closed) + " style " + std::to_string(p.style) + " points " +
         std::to_string(p.firstPoint) + "+" + std::to_string(p.numPoints) + " parts " + std::to_string(p.firstPart) + "+" +
         std::to_string(p.numParts);
}
// Fallback for the other element types, for which the index in the message must do. Overload
// resolution prefers the plain function above for primitives.
template <class T>
std::string describe(const T&) { return std::string(); }

// Works on anything with a size and an index operator. An element type that is new to the list
// needs a "same" overload declared above this template.
template <class V>
void expectSameVector(const V& serial, const V& parallel, const char* what, const std::string& where) {
  ASSERT_EQ(serial.size(), parallel.size()) << where << ": " << what;
  // Stops at the first difference, since one shifted element would usually make all those after it
  // fail as well.
  for (size_t i = 0; i < serial.size(); ++i) ASSERT_TRUE(same(serial[i], parallel[i]))
        << where << ": " << what << " " << i << " " << describe(serial[i]) << " against " << describe(parallel[i]);
}

// A fatal failure in expectSameVector returns from that helper only, so the remaining vectors are
// still compared and one run reports each vector that differs. A vector or flag added to the list
// has to be added here too, or its differences pass unnoticed.
void expectSameList(const OdGiDisplayList& serial, const OdGiDisplayList& parallel, const std::string& where) {
  expectSameVector(serial.points, parallel.points, "points", where);
  // The flag belongs to the container, so comparing the points one by one would not show it.
  EXPECT_EQ(serial.points.flat(), parallel.points.flat()) << where;
  expectSameVector(serial.loopSizes, parallel.loopSizes, "loop sizes", where);
  expectSameVector(serial.arcs, parallel.arcs, "arcs", where);
  expectSameVector(serial.arcAxes, parallel.arcAxes, "arc axes", where);
  expectSameVector(serial.texts, parallel.texts, "texts", where);
  expectSameVector(serial.textChars, parallel.textChars, "text characters", where);
  expectSameVector(serial.textExtras, parallel.textExtras, "text extras", where);
  expectSameVector(serial.fonts, parallel.fonts, "fonts", where);
  expectSameVector(serial.images, parallel.images, "images", where);
  expectSameVector(serial.primitives, parallel.primitives, "primitives", where);
  expectSameVector(serial.entities, parallel.entities, "entities", where);
  expectSameVector(serial.instances, parallel.instances, "instances", where);
  expectSameVector(serial.blockPrimitives, parallel.blockPrimitives, "block primitives", where);
  // Layers and styles are compared in order: primitives and entities refer to them by number, so
  // the ranges together must number them as a single walk does.
  expectSameVector(serial.layers, parallel.layers, "layers", where);
  expectSameVector(serial.styles, parallel.styles, "styles", where);
  expectSameVector(serial.solidExtents, parallel.solidExtents, "solid extents", where);
  expectSameVector(serial.outerLayers, parallel.outerLayers, "outer layers", where);
  EXPECT_TRUE(same(serial.extents, parallel.extents)) << where;
  EXPECT_EQ(serial.failures, parallel.failures) << where;
  EXPECT_EQ(serial.truncated, parallel.truncated) << where;
}

struct Plan {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  OdDbBlockTableRecordPtr modelSpace() const { return db->getModelSpaceId().openAs<OdDbBlockTableRecord>(); }
  OdDbBlockTableRecordPtr block(const wchar_t* name) const { return gstest::addBlock(db, name); }
  static void line(const OdDbBlockTableRecordPtr& owner, OdGePoint3d a, OdGePoint3d b, int color = 256, OdDbObjectId layer = {}) {
    auto l = odMake<OdDbLine>();
    l->start = a;
    l->end = b;
    l->setColorIndex(color);
    if (!layer.isNull()) l->setLayer(layer);
    owner->appendOdDbEntity(l);
  }
  // Colour 0 is ByBlock, so an arc in a block takes the colour of its reference.
  static void arc(const OdDbBlockTableRecordPtr& owner, OdGePoint3d c, double r, double a0, double a1, OdDbObjectId layer = {}) {
    auto e = odMake<OdDbArc>();
    e->center = c;
    e->radius = r;
    e->startAngle = a0;
    e->endAngle = a1;
    e->setColorIndex(0);
    if (!layer.isNull()) e->setLayer(layer);
    owner->appendOdDbEntity(e);
  }
  static void polyline(const OdDbBlockTableRecordPtr& owner, OdGePoint3d at, OdDbObjectId layer) {
    auto p = odMake<OdDbPolyline>();
    // A bulge is the tangent of a quarter of the arc's angle: 0.5 bends the right side by about
    // 106 degrees, and -1 makes the closing side a half circle turning clockwise. Straight and
    // curved segments thus meet in one entity.
    const double bulges[] = {0, 0.5, 0, -1};
    for (int i = 0; i < 4; ++i) {
      OdDbPolyline::Vertex v;
      // Gives the corners (0,0), (2,0), (2,2) and (0,2) from the given point; its z is not used.
      v.point = OdGePoint2d(at.x + (i == 1 || i == 2 ? 2 : 0), at.y + (i >= 2 ? 2 : 0));
      v.bulge = bulges[i];
      p->vertices.push_back(v);
    }
    p->closed = true;
    p->setLayer(layer);
    owner->appendOdDbEntity(p);
  }
  static void text(const OdDbBlockTableRecordPtr& owner, OdGePoint3d at, const wchar_t* s, OdDbObjectId layer) {
    auto t = odMake<OdDbText>();
    t->text = s;
    t->position = at;
    t->height = 0.5;
    t->setLayer(layer);
    owner->appendOdDbEntity(t);
  }
  static void insert(const OdDbBlockTableRecordPtr& owner, const OdDbBlockTableRecordPtr& block, OdGePoint3d at, double rotation,
                     int color, OdDbObjectId layer) {
    auto r = odMake<OdDbBlockReference>();
    r->blockRecord = block->objectId();
    r->position = at;
    r->rotation = rotation;
    r->setColorIndex(color);
    r->setLayer(layer);
    owner->appendOdDbEntity(r);
  }
  // An infinite line, so it has no extents of its own.
  static void xline(const OdDbBlockTableRecordPtr& owner, OdGePoint3d at) {
    auto x = odMake<OdDbXline>();
    x->basePoint = at;
    x->direction = OdGeVector3d(1, 1, 0);
    owner->appendOdDbEntity(x);
  }
};

// A plan of cells: lines, bulged polylines, arcs, texts on layers met for the first time far into the drawing, block
// references (several blocks, rotations and colours, so that later ranges meet definitions built before them, and a
// block drawn in place because it holds a construction line), raised lines and texts (outside the plane) and, when
// asked, a construction line at the top level.
OdDbDatabasePtr makePlan(int cells, bool topLevelXline) {
  Plan p;
  std::vector<OdDbObjectId> layers;
  for (int i = 0; i < 12; ++i) layers.push_back(gstest::addLayer(p.db, (L"L" + std::to_wstring(i)).c_str(), 1 + i));
  // Both entities are ByBlock and on no layer of their own, so the colour and layer of the
  // reference matter as well as its rotation.
  auto door = p.block(L"DOOR");
  Plan::line(door, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), 0);
  Plan::arc(door, OdGePoint3d(0, 0, 0), 1, 0, 1.5707963267948966);
  // Holds an entity on a named layer beside texts on layer 0, one of them raised out of the plane.
  auto desk = p.block(L"DESK");
  Plan::polyline(desk, OdGePoint3d(0, 0, 0), layers[0]);
  Plan::text(desk, OdGePoint3d(0.2, 0.2, 0), L"desk", p.db->getLayerZeroId());
  Plan::text(desk, OdGePoint3d(0.2, 0.6, 1.5), L"raised", p.db->getLayerZeroId());
  // The construction line keeps this block from being shared, so its references are drawn in place
  // between others that are.
  auto guide = p.block(L"GUIDE");
  Plan::line(guide, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0), 0);
  Plan::xline(guide, OdGePoint3d(0, 0, 0));
  auto ms = p.modelSpace();
  // Cells stand 100 to a row, 10 units apart: cell 250 is at (500, 20). With 3000 cells a layer
  // serves 250 of them, so the last, L11, first appears at cell 2750, well inside the last range
  // when there are a few threads.
  for (int c = 0; c < cells; ++c) {
    const double x = (c % 100) * 10.0, y = (c / 100) * 10.0;
    // Layers beyond the first few appear only in the later part of the drawing.
    const OdDbObjectId layer = layers[size_t(c * 12 / std::max(1, cells)) % 12];
    // Every 97th cell, the first included, gets a line that ends at z 3.
    Plan::line(ms, OdGePoint3d(x, y, 0), OdGePoint3d(x + 5, y + 5, c % 97 == 0 ? 3.0 : 0.0), 256, layer);
    Plan::polyline(ms, OdGePoint3d(x, y, 0), layer);
    Plan::arc(ms, OdGePoint3d(x + 5, y, 0), 1.5, 0, 2.3, layer);
    Plan::text(ms, OdGePoint3d(x, y + 8, c % 89 == 0 ? 2.0 : 0.0), (L"cell " + std::to_wstring(c)).c_str(), layer);
    // Rotation and colour follow c modulo 4 and 5, so the doors run through 20 combinations and
    // repeat after 60 cells. Definitions made early are therefore wanted again much later, in
    // ranges that other threads build.
    if (c % 3 == 0) Plan::insert(ms, door, OdGePoint3d(x + 8, y + 2, 0), (c % 4) * 1.5707963267948966, 1 + c % 5, layer);
    if (c % 7 == 0) Plan::insert(ms, desk, OdGePoint3d(x + 1, y + 6, 0), 0, 256, layer);
    if (c % 211 == 0) Plan::insert(ms, guide, OdGePoint3d(x, y, 0), 0, 256, layer);
  }
  // Appended last, so the cells come before it in the block.
  if (topLevelXline) Plan::xline(ms, OdGePoint3d(0, 0, 0));
  return p.db;
}

TEST(GiDisplayListBuild, RangesOnThreadsGiveTheSerialList) {
  const OdDbDatabasePtr db = makePlan(3000, false);
  const OdGiDisplayList serial = build(db, 1);
  // This and the next three checks make sure the plan holds what the test is about: a walk that
  // wasn't cut short, shared definitions, entities out of the plane and all twelve layers. Without
  // them the comparison could succeed on a list too simple to show a difference.
  ASSERT_FALSE(serial.truncated);
  ASSERT_GT(serial.blockPrimitives.size(), 4u);
  ASSERT_FALSE(serial.solidExtents.empty());
  ASSERT_GE(serial.layers.size(), 12u);
  // Counts that don't divide the entities evenly move the borders between ranges to different
  // places in the plan.
  for (unsigned threads : {2u, 3u, 4u, 7u, 16u}) {
    expectSameList(serial, build(db, threads), "plan on " + std::to_string(threads) + " threads");
    // Without sharing, block contents go into the list for each reference, which shifts positions
    // far more; the serial list is built anew with the same setting.
    expectSameList(build(db, 1, false), build(db, threads, false), "plan unshared on " + std::to_string(threads) + " threads");
  }
}

TEST(GiDisplayListBuild, WhereTheSerialRoadStopsTheListIsItsOwn) {
  struct Case {
    const char* what;
    // A function and not a database, because each road needs a fresh one: extents measured by the
    // first build would otherwise be known to the second.
    std::function<OdDbDatabasePtr()> make;
  };
  const Case cases[] = {
      // A construction line asks for the drawing's extents, which nothing has measured yet.
      {"construction line, extents unknown", [] { return makePlan(400, true); }},
      // The walk's budget runs out half-way: references of a block of many lines.
      {"budget spent",
       [] {
         Plan p;
         auto part = p.block(L"BIG");
         // 3000 lines in 2000 references come to 6 million, enough to spend the budget part of the
         // way through.
         for (int i = 0; i < 3000; ++i) Plan::line(part, OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0), 0);
         auto ms = p.modelSpace();
         const OdDbObjectId layer = p.db->getLayerZeroId();
         // The rotation alternates, so two definitions are in use by turns.
         for (int i = 0; i < 2000; ++i) Plan::insert(ms, part, OdGePoint3d(0, i * 2, 0), i % 2 ? 0.5 : 0, 256, layer);
         return p.db;
       }},
  };
  for (const Case& c : cases) {
    const OdDbDatabasePtr serialDb = c.make(), parallelDb = c.make();
    const OdGiDisplayList serial = build(serialDb, 1), parallel = build(parallelDb, 4);
    // The lists come from two databases, so ids and layer addresses can't be compared; sizes and
    // the truncation flag stand in for them.
    EXPECT_EQ(serial.entities.size(), parallel.entities.size()) << c.what;
    EXPECT_EQ(serial.primitives.size(), parallel.primitives.size()) << c.what;
    EXPECT_EQ(serial.points.size(), parallel.points.size()) << c.what;
    EXPECT_EQ(serial.truncated, parallel.truncated) << c.what;
    // The drawing's header is measured as the serial road measures it.
    EXPECT_TRUE(same(serialDb->getEXTMIN(), parallelDb->getEXTMIN())) << c.what;
  }
  // Within one database the lists are the same to the bit.
  const OdDbDatabasePtr db = makePlan(400, true);
  // The parallel list is built first, while nothing has measured the new database's extents.
  const OdGiDisplayList parallel = build(db, 4);
  expectSameList(build(db, 1), parallel, "construction line");
}

TEST(GiDisplayListBuild, ThreadsFollowTheWorkAndTheCores) {
  EXPECT_EQ(OdGiDisplayListBuild::threadsFor(0), 1u);
  // One entity short of two full shares, so a second worker is not yet worth starting.
  EXPECT_EQ(OdGiDisplayListBuild::threadsFor(2 * OdGiDisplayListBuild::kMinEntitiesPerWorker - 1), 1u);
  // With this much work the answer depends on the machine's cores, so only its limits are checked.
  const unsigned many = OdGiDisplayListBuild::threadsFor(1u << 30);
  EXPECT_GE(many, 1u);
  EXPECT_LE(many, odworkers::kMaxWorkers);
  // Three shares allow at most three workers; a machine with fewer cores may give fewer, hence no
  // equality.
  EXPECT_LE(OdGiDisplayListBuild::threadsFor(3 * OdGiDisplayListBuild::kMinEntitiesPerWorker), 3u);
}

TEST(GiDisplayListBuild, PicturesOfTheSerialAndTheParallelListAreTheSame) {
  const OdDbDatabasePtr db = makePlan(5000, false);
  // Makes a complete context and device for each call. The number of build threads is the only
  // thing that differs between the two pictures.
  auto picture = [&](unsigned threads) {
    gstest::Rendered r;
    r.db = db;
    r.ctx = OdGiContextForDbDatabase::createObject();
    r.ctx->setDatabase(db.get());
    r.ctx->setBuildThreads(threads);
    r.ctx->setPaletteBackground(ODRGB(255, 255, 255));
    r.device = odMake<OdGsRasterDevice>();
    OdGsDevicePtr layoutDevice = OdDbGsManager::setupActiveLayoutViews(r.device.get(), r.ctx.get());
    r.device->setBackgroundColor(ODRGB(255, 255, 255));
    r.device->setLogicalPalette(odcmAcadPalette(ODRGB(255, 255, 255)), 256);
    // Device y grows downwards, so the lower left corner is (0, 600) and the picture is 800 by 600
    // pixels.
    r.device->onSize(OdGsDCRect(OdGsDCPoint(0, 600), OdGsDCPoint(800, 0)));
    OdAbstractViewPEPtr(r.view())->zoomExtents(r.view(), nullptr, 1.02);
    r.device->update();
    return r;
  };
  const gstest::Rendered serial = picture(1), parallel = picture(3);
  // Two blank pictures would be the same too, so the drawing must have left ink first.
  EXPECT_GT(serial.inkPixels(), 10000);
  long differ = 0;
  for (long y = 0; y < 600; ++y)
    for (long x = 0; x < 800; ++x) differ += serial.at(x, y) != parallel.at(x, y);
  EXPECT_EQ(differ, 0);
}

TEST(GiDisplayListBuild, CorpusDrawingsGiveTheSerialList) {
  const int compared = gstest::forEachCorpusDrawing(8u << 20, [](const OdDbDatabasePtr& db, const std::string& path) {
    // Measured once first, so that both roads see the same header (a range never measures it).
    (void)db->getEXTMIN();
    // Both lists are made from the same open drawing, as comparing ids and layer addresses
    // requires.
    expectSameList(build(db, 1), build(db, 3), path);
  });
  // A negative count means there is no corpus; an empty or tiny one fails below instead.
  if (compared < 0) GTEST_SKIP() << "no corpus at " << gstest::corpusDir();
  EXPECT_GT(compared, 100);
}

}  // namespace
