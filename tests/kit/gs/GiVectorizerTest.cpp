// The front end: what primitives each entity gives, with resolved colours and layers.
#include "GsTestSupport.h"
#include "kit/db/DbAttributeTexts.h"
#include "kit/gs/GiVectorizer.h"
#include "tools/bench/BenchPlan.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Vectorizes the model space of a drawing, read from a fixture or built in memory, and checks the
// resulting display list without rendering it. Every test gets its list from vectorize(), which
// returns it by value after the vectorizer is gone. Polyline and polygon primitives keep no
// coordinates of their own: firstPoint and numPoints select a run in the list's shared points
// array. primitivesOf(id) leads from an entity to what it gave.
OdGiDisplayList vectorize(const OdDbDatabasePtr& db) {
  OdGiDisplayList list;
  OdGiVectorizer v(*db, list);
  v.vectorizeBlock(db->getModelSpaceId());
  return list;
}

TEST(GiVectorizer, BlockReferencesResolveByBlockByLayerAndNestedTransforms) {
  GS_NEED_FIXTURES();
  auto db = gstest::read(gstest::fixtures() + "/blocks.dxf");
  auto list = vectorize(db);
  ASSERT_EQ(list.failures, 0u);
  auto refLayer = db->table(db->getLayerTableId())->getAt(L"REF").stub();
  // OUTER at (1000,1000), scale 2, rotation 90; INNER at (100,0) inside it: INNER's (0,0) lands at (1000,1200).
  std::vector<const OdGiPrimitive*> lines;
  for (const auto& p : list.primitives)
    if (p.kind == OdGiPrimitive::kPolyline && p.numPoints == 2 && list.points[p.firstPoint].distanceTo(OdGePoint3d(1000, 1200, 0)) < 5)
      lines.push_back(&p);
  ASSERT_EQ(lines.size(), 3u);
  struct Case { double offset; OdGiColor color; };
  const Case cases[] = {{0, OdGiColor::index(1)}, {2, OdGiColor::index(4)}, {4, OdGiColor::index(3)}};
  for (const auto& c : cases) {
    const OdGiPrimitive* hit = nullptr;
    for (auto* p : lines)
      if (list.points[p->firstPoint].distanceTo(OdGePoint3d(1000 - c.offset, 1200, 0)) < 1e-6) hit = p;
    ASSERT_TRUE(hit) << c.offset;
    EXPECT_EQ(list.styleOf(*hit).color, c.color) << c.offset;        // by block: the reference's red; by layer: REF's cyan
    EXPECT_EQ(list.layerOf(list.styleOf(*hit).layer), refLayer) << c.offset;       // layer 0 inside a block takes the reference's layer
    EXPECT_NEAR(list.points[hit->firstPoint + 1].y, 1220, 1e-6);  // 10 long, scaled 2, turned to +y
  }
  // the attribute is drawn, the attribute definition inside the block is not
  int texts = 0;
  for (size_t i = 0; i < list.texts.size(); ++i) {
    ++texts;
    EXPECT_EQ(list.text(i).text, L"VALUE");
  }
  EXPECT_EQ(texts, 1);
  // true colour kept as such
  bool trueColour = false;
  for (const auto& p : list.primitives) trueColour |= !list.styleOf(p).color.isIndex() && list.styleOf(p).color.rrggbb() == 0x0A141E;
  EXPECT_TRUE(trueColour);
}

TEST(GiVectorizer, CurvesTextsAndSolidsGivePrimitives) {
  GS_NEED_FIXTURES();
  auto db = gstest::read(gstest::fixtures() + "/shapes.dxf");
  auto list = vectorize(db);
  ASSERT_EQ(list.failures, 0u);
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  int circles = 0, polygons = 0, texts = 0;
  auto extentsOf = [&](OdDbObjectId id) {
    for (size_t i = 0; i < list.entities.size(); ++i)
      if (list.entities[i].id == id.stub()) return list.extentsOf(i);
    return OdGeExtents3d();
  };
  for (const auto& id : ms->entities()) {
    auto prims = list.primitivesOf(id);
    auto ent = id.openAs<OdDbEntity>();
    std::string kind = ent->dxfName();
    ASSERT_FALSE(prims.empty()) << kind;
    if (kind == "CIRCLE") {
      ++circles;
      // kept as one curve, tessellated only when drawn
      EXPECT_EQ(prims[0]->numPoints, 1u);
      EXPECT_EQ(prims[0]->numArcs(), 1u);
      std::vector<OdGePoint3d> pts;
      list.pathPoints(*prims[0], pts);
      for (const auto& p : pts) ASSERT_NEAR(p.distanceTo(OdGePoint3d::kOrigin), 10, 1e-9);
      EXPECT_TRUE(prims[0]->closed);
      EXPECT_GE(pts.size(), 64u);
      EXPECT_NEAR(extentsOf(id).minPoint().x, -10, 1e-9);
      EXPECT_NEAR(extentsOf(id).maxPoint().y, 10, 1e-9);
    } else if (kind == "LWPOLYLINE") {
      // bulge 1 from (0,0) to (10,0): a half circle through (5,-5)
      std::vector<OdGePoint3d> pts;
      list.pathPoints(*prims[0], pts);
      double minY = 1e9;
      for (const auto& p : pts) minY = std::min(minY, p.y);
      EXPECT_NEAR(minY, -5, 0.01);
      EXPECT_NEAR(extentsOf(id).minPoint().y, -5, 1e-9);
    } else if (kind == "SPLINE") {
      const auto& last = list.points[prims[0]->firstPoint + prims[0]->numPoints - 1];
      EXPECT_NEAR(last.x, 30, 1e-6);
    } else if (kind == "SOLID") {
      ++polygons;
      EXPECT_EQ(prims[0]->kind, OdGiPrimitive::kPolygon);
      EXPECT_EQ(list.styleOf(*prims[0]).color, OdGiColor::index(6));
    } else if (kind == "TEXT" || kind == "MTEXT") {
      texts += int(prims.size());
    }
  }
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(polygons, 1);
  EXPECT_EQ(texts, 3);  // TEXT, and MTEXT's two paragraphs
}

TEST(GiDisplayList, ArcsKeepTheirSecondAxisExactlyWhetherStoredOrDerived) {
  // Circles of plane drawings, rotated or scaled evenly, derive the second axis; mirrored, uneven and
  // tilted ones keep it. Arcs off the plane z = +0 (a raised centre, a tilted or -0 first axis) keep the second
  // axis and their heights.
  const double c = std::cos(0.3) * 2, s = std::sin(0.3) * 2;
  const OdGePoint3d plane(1e7 + 0.125, -3, 0), raised(1e7 + 0.125, -3, 2);
  struct Case { const char* what; OdGePoint3d center; OdGeVector3d x, y; size_t axes; };
  const Case cases[] = {
      {"plane circle", plane, {5, 0, 0}, {0, 5, 0}, 0},
      {"rotated and scaled", plane, {c, s, 0}, {-s, c, 0}, 0},
      {"mirrored", plane, {5, 0, 0}, {0, -5, 0}, 1},
      {"uneven scale", plane, {5, 0, 0}, {0, 2, 0}, 1},
      {"tilted plane", plane, {0, 0, 5}, {0, 5, 0}, 2},
      {"tilted normal", plane, {5, 0, 0}, {0, 3, 4}, 1},
      {"raised circle", raised, {5, 0, 0}, {0, 5, 0}, 2},
      {"first axis at -0", plane, {5, 0, -0.0}, {0, 5, 0}, 2},
  };
  OdGiDisplayList list;
  size_t axes = 0;
  for (const auto& k : cases) {
    OdGiArc a;
    a.center = k.center;
    a.xAxis = k.x;
    a.yAxis = k.y;
    a.start = 0.25;
    a.sweep = -1.5;
    a.segment = 7;
    list.addArc(a);
    axes += k.axes;
    const OdGiArc b = list.arc(list.arcs.size() - 1);
    EXPECT_EQ(std::memcmp(&b.center, &a.center, sizeof a.center), 0) << k.what;
    EXPECT_EQ(std::memcmp(&b.xAxis, &a.xAxis, sizeof a.xAxis), 0) << k.what;
    EXPECT_EQ(b.yAxis, a.yAxis) << k.what;
    EXPECT_EQ(b.start, a.start) << k.what;
    EXPECT_EQ(b.sweep, a.sweep) << k.what;
    EXPECT_EQ(b.segment, a.segment) << k.what;
    EXPECT_EQ(list.arcAxes.size(), axes) << k.what;
  }
}

TEST(GiDisplayList, EntityExtentsComeBackToTheBitInThePlaneOrOutOfIt) {
  // Extents in the plane z = +0 live in the record; any other (a height, -0, a 3D box, none) is kept whole aside,
  // and every entity finds its own among them.
  const double nan = std::nan("");
  struct Case { const char* what; OdGeExtents3d ext; bool flat; };
  const Case cases[] = {
      {"plane", {{1e7 + 0.125, -3, 0}, {1e7 + 9, 4.5, 0}}, true},
      {"raised", {{1, 2, 5}, {3, 4, 5}}, false},
      {"minus zero", {{1, 2, -0.0}, {3, 4, 0}}, false},
      {"plane again", {{-1e-300, 7, 0}, {2, 8, 0}}, true},
      {"solid", {{0, 0, -2}, {1, 1, 2}}, false},
      {"none", OdGeExtents3d(), false},
      {"not a number", {{nan, 0, 0}, {1, nan, 0}}, true},
  };
  OdGiDisplayList list;
  size_t aside = 0;
  for (const auto& k : cases) {
    list.addEntity(OdGiEntityRecord(), k.ext, 0);
    aside += k.flat ? 0 : 1;
    EXPECT_EQ(list.entities.back().flat, k.flat ? 1u : 0u) << k.what;
    EXPECT_EQ(list.solidExtents.size(), aside) << k.what;
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const OdGeExtents3d back = list.extentsOf(i);
    EXPECT_EQ(std::memcmp(&back.minPoint(), &cases[i].ext.minPoint(), sizeof(OdGePoint3d)), 0) << cases[i].what;
    EXPECT_EQ(std::memcmp(&back.maxPoint(), &cases[i].ext.maxPoint(), sizeof(OdGePoint3d)), 0) << cases[i].what;
  }
}

TEST(GiDisplayList, TextRunsComeBackToTheBitWithTheirOwnCharacters) {
  // Runs in the plane z = +0 keep x and y, and their second direction only where it is not the first turned a quarter
  // turn (a width factor, an oblique angle, a -0); any z (a height, a tilted direction, -0) is kept aside too. Every
  // run finds its own characters, empty and long ones too, whatever was added after it.
  const std::wstring longText(5000, L'x');
  struct Case { const char* what; const wchar_t* text; OdGePoint3d origin; OdGeVector3d x, y; size_t extras; };
  const Case cases[] = {
      {"width factor", L"cell 12 34", {1e7 + 0.125, -3, 0}, {2, 0, 0}, {0, 2.5, 0}, 1},
      {"rotated", L"\u00B1 \u4E2D", {-1, 2, 0}, {0.6, 0.8, 0}, {-0.8, 0.6, 0}, 0},
      {"oblique", L"lean", {0, 0, 0}, {1, 0, 0}, {0.25, 1, 0}, 1},
      {"turned, minus zero", L"q", {0, 0, 0}, {1, 0, 0}, {-0.0, 1, 0}, 1},
      {"raised", L"up", {1, 2, 5}, {1, 0, 0}, {0, 1, 0}, 2},
      {"tilted", L"tilt", {1, 2, 0}, {1, 0, 0}, {0, 0.6, 0.8}, 2},
      {"minus zero", L"m", {1, 2, -0.0}, {1, 0, 0}, {0, 1, 0}, 2},
      {"long", longText.c_str(), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
      {"one character", L"z", {3, 4, 0}, {-1, 0, 0}, {0, -1, 0}, 0},
  };
  OdGiDisplayList list;
  size_t extras = 0;
  for (const auto& k : cases) {
    OdGiTextRun t;
    t.text = k.text;
    t.origin = k.origin;
    t.xDir = k.x;
    t.yDir = k.y;
    t.estimatedWidth = 7.25;
    t.font = 3;
    list.addText(t);
    extras += k.extras;
    EXPECT_EQ(list.textExtras.size(), extras) << k.what;
  }
  ASSERT_EQ(list.texts.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    const OdGiTextRun b = list.text(i);
    EXPECT_EQ(std::wstring(b.text), std::wstring(k.text)) << k.what;
    EXPECT_EQ(std::memcmp(&b.origin, &k.origin, sizeof k.origin), 0) << k.what;
    EXPECT_EQ(std::memcmp(&b.xDir, &k.x, sizeof k.x), 0) << k.what;
    EXPECT_EQ(std::memcmp(&b.yDir, &k.y, sizeof k.y), 0) << k.what;
    EXPECT_EQ(b.estimatedWidth, 7.25) << k.what;
    EXPECT_EQ(b.font, 3u) << k.what;
  }
}

TEST(GiDisplayList, PointsComeBackToTheBitAndKeepZOnlyOffThePlane) {
  // Points are added one at a time or in runs, and copied in ranges from another array: while all lie in the plane
  // z = +0 the array keeps x and y alone; from the first point off it (a height, -0) every z, earlier ones reading +0.
  const auto bitsEqual = [](const OdGePoint3d& a, const OdGePoint3d& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const OdGePoint3d plane[] = {{1e7 + 0.125, -3, 0}, {-1, 2, 0}, {0.5, 0.25, 0}};
  const OdGePoint3d off[] = {{1, 2, 5}, {3, 4, -0.0}, {5, 6, -1e-300}};
  struct Case { const char* what; std::vector<OdGePoint3d> first, then; size_t from, to; bool flat; };
  const Case cases[] = {
      {"plane", {plane[0], plane[1]}, {plane[2]}, 0, 1, true},
      {"a height after the plane", {plane[0], plane[1]}, {off[0], plane[2]}, 0, 2, false},
      {"minus zero", {plane[0]}, {off[1]}, 0, 1, false},
      {"off the plane first", {off[2], plane[0]}, {plane[1], plane[2]}, 1, 2, false},
      {"a plane range of raised points", {plane[0]}, {off[0], plane[1], plane[2]}, 1, 3, true},
      {"a raised range into the plane", {plane[0], plane[1]}, {plane[2], off[0], off[1]}, 0, 3, false},
  };
  for (const Case& c : cases) {
    OdGiPointArray source;
    source.append(c.then.data(), c.then.size());
    OdGiPointArray points;
    for (const auto& p : c.first) points.push_back(p);
    points.append(source, c.from, c.to);
    std::vector<OdGePoint3d> expected = c.first;
    expected.insert(expected.end(), c.then.begin() + std::ptrdiff_t(c.from), c.then.begin() + std::ptrdiff_t(c.to));
    ASSERT_EQ(points.size(), expected.size()) << c.what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(bitsEqual(points[i], expected[i])) << c.what << " " << i;
    EXPECT_EQ(points.flat(), c.flat) << c.what;
    EXPECT_EQ(points.memoryBytes() > points.capacity() * 16, !c.flat) << c.what;  // 16 bytes a point in the plane
    // Shortened, the rest stays as it was.
    points.resize(1);
    ASSERT_EQ(points.size(), 1u) << c.what;
    EXPECT_TRUE(bitsEqual(points[0], expected[0])) << c.what;
  }
}

TEST(GiVectorizer, ReservesOneTextRunForEachTextDrawnAfterAttributesBecameTexts) {
  // The step after an open erases the attributes it turns into texts: a reservation that counted them too would
  // later be given back by copying every run.
  const std::string path = testing::TempDir() + "attributed-plan.dxf";
  ASSERT_TRUE(benchplan::writePlan(path.c_str(), 0.05));
  auto db = gstest::read(path);
  std::remove(path.c_str());
  ASSERT_TRUE(db);
  ASSERT_TRUE(odDbConvertAttributesToTexts(*db));
  OdGiDisplayList list;
  OdGiVectorizer v(*db, list);
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  v.reserveFor(*ms);
  const size_t reserved = list.texts.capacity();
  v.vectorizeBlock(db->getModelSpaceId());
  EXPECT_GT(list.texts.size(), 50u);
  EXPECT_EQ(reserved, list.texts.size());
}

TEST(GiVectorizer, DashedLinetypeBreaksTheLineAtThePatternScaledByLtscale) {
  GS_NEED_FIXTURES();
  auto db = gstest::read(gstest::fixtures() + "/dashed.dxf");
  auto list = vectorize(db);
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  auto ids = ms->entities();
  ASSERT_EQ(ids.size(), 2u);
  auto dashes = list.primitivesOf(ids[0]);
  // period 0.75 x 10: 100 / 7.5 = 13.3 dashes of 5 units
  ASSERT_EQ(dashes.size(), 14u);
  // Dashes start at 0, 7.5, 15 and so on up to 97.5; the fourteenth has only 2.5 units left before
  // the line ends at 100.
  const auto* first = dashes[0];
  EXPECT_NEAR(list.points[first->firstPoint + first->numPoints - 1].x, 5, 1e-9);
  // The first dash ends at 5 and a gap of 2.5 follows, so the second starts one full period along.
  EXPECT_NEAR(list.points[dashes[1]->firstPoint].x, 7.5, 1e-9);
  // The second entity must stay in one piece.
  EXPECT_EQ(list.primitivesOf(ids[1]).size(), 1u);
}

TEST(GiVectorizer, PatternHatchGivesParallelLinesInsideTheBoundary) {
  GS_NEED_FIXTURES();
  auto db = gstest::read(gstest::fixtures() + "/hatch_pattern.dxf");
  auto list = vectorize(db);
  // Without this an empty list would pass, as all the other checks sit inside the loop.
  ASSERT_GT(list.size(), 5u);
  for (const auto& p : list.primitives) {
    ASSERT_EQ(p.kind, OdGiPrimitive::kPolyline);
    for (uint32_t i = 0; i < p.numPoints; ++i) {
      const auto& q = list.points[p.firstPoint + i];
      ASSERT_GE(q.x, -1e-6); ASSERT_LE(q.x, 50 + 1e-6);
      ASSERT_GE(q.y, -1e-6); ASSERT_LE(q.y, 50 + 1e-6);
    }
    const auto& a = list.points[p.firstPoint];
    const auto& b = list.points[p.firstPoint + 1];
    // atan2 depends on direction: the same line stored from its upper end would give -135 degrees
    // and fail, so the point order matters too.
    EXPECT_NEAR(std::atan2(b.y - a.y, b.x - a.x), M_PI / 4, 1e-6);  // ANSI31 runs at 45 degrees
  }
}

TEST(GiVectorizer, PrimitivesOfOneLookShareOneStyle) {
  // Lines by layer on two layers, and some in their own colour or lineweight on the first: three looks however many
  // lines, each primitive giving back its own.
  auto db = OdDbDatabase::createWithDefaults();
  const OdDbObjectId walls = gstest::addLayer(db, L"WALLS", 1), doors = gstest::addLayer(db, L"DOORS", 3);
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  struct Look { OdDbObjectId layer; int color; OdDb::LineWeight weight; OdGiColor drawn; };
  const Look looks[] = {{walls, 256, OdDb::kLnWtByLayer, OdGiColor::index(1)},
                        {doors, 256, OdDb::kLnWtByLayer, OdGiColor::index(3)},
                        {walls, 5, OdDb::kLnWt050, OdGiColor::index(5)}};
  for (int i = 0; i < 30; ++i) {
    const Look& k = looks[i % 3];
    auto line = odMake<OdDbLine>();
    line->start = OdGePoint3d(i, 0, 0);
    line->end = OdGePoint3d(i, 1, 0);
    line->setLayer(k.layer);
    line->setColorIndex(k.color);
    line->setLineWeight(k.weight);
    ms->appendOdDbEntity(line);
  }
  auto list = vectorize(db);
  ASSERT_EQ(list.primitives.size(), 30u);
  EXPECT_EQ(list.styles.size(), 3u);
  for (size_t i = 0; i < list.primitives.size(); ++i) {
    const Look& k = looks[i % 3];
    const OdGiPrimitiveStyle& look = list.styleOf(list.primitives[i]);
    EXPECT_EQ(look.color, k.drawn) << i;
    EXPECT_EQ(list.layerOf(look.layer), k.layer.stub()) << i;
    EXPECT_EQ(look.lineWeight == 50, i % 3 == 2) << i;  // by layer: the default
  }
}

TEST(GiVectorizer, HostileValuesAreSkippedNotDrawn) {
  auto db = OdDbDatabase::createWithDefaults();
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  auto line = odMake<OdDbLine>();
  line->start = OdGePoint3d(NAN, 0, 0);
  ms->appendOdDbEntity(line);
  auto self = odMake<OdDbBlockReference>();  // a reference to model space itself
  self->blockRecord = db->getModelSpaceId();
  ms->appendOdDbEntity(self);
  auto spline = odMake<OdDbSpline>();
  spline->degree = 3;
  spline->controlPoints = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)};
  spline->knots = {0, 1};
  ms->appendOdDbEntity(spline);
  auto list = vectorize(db);
  for (size_t i = 0; i < list.points.size(); ++i) ASSERT_TRUE(std::isfinite(list.points[i].x) && std::isfinite(list.points[i].y));
}

}  // namespace

TEST(GiDisplayList, ArcExtentsAreTheBoxOfTheCurve) {
  // Arcs of either direction, shorter and longer than half a turn, tilted out of their plane, and ends on an extreme.
  struct Case { double start, sweep; OdGeVector3d x, y; };
  const double pi = 3.14159265358979323846;
  const Case cases[] = {
      {0.3, 0.5, {2, 0, 0}, {0, 2, 0}},        {0.3, -0.5, {2, 0, 0}, {0, 2, 0}},     {-0.2, 0.4, {1, 0, 0}, {0, 1, 0}},
      {1.0, 4.5, {3, 1, 0}, {-0.5, 1.5, 0}},   {5.0, -4.0, {1, 0, 1}, {0, 2, -1}},    {0, pi / 2, {1, 0, 0}, {0, 1, 0}},
      {pi / 2, pi, {0, 1, 0}, {-1, 0, 0}},     {2.0, 2 * pi - 0.01, {1, 2, 3}, {-2, 1, 0}}, {-7.0, 0.001, {5, 0, 0}, {0, 5, 0}},
      {0.5, 2 * pi, {1, 1, 0}, {-1, 1, 0}},    {0.7, 2.0, {2, 1, 0}, {1, 1, 0}},      {3.0, -2.5, {2, 1, 0}, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    OdGiArc arc;
    arc.center = OdGePoint3d(10, -4, 2);
    arc.xAxis = c.x;
    arc.yAxis = c.y;
    arc.start = c.start;
    arc.sweep = c.sweep;
    OdGeExtents3d ext;
    odgiAddArcExtents(arc, ext);
    OdGeExtents3d sampled;
    const int n = 200000;
    for (int i = 0; i <= n; ++i) {
      const double t = c.start + c.sweep * i / n;
      sampled.addPoint(arc.center + arc.xAxis * std::cos(t) + arc.yAxis * std::sin(t));
    }
    // the samples run within 1e-8 of the true extremes
    const double eps = 1e-7;
    const OdGePoint3d want[2] = {sampled.minPoint(), sampled.maxPoint()};
    const OdGePoint3d got[2] = {ext.minPoint(), ext.maxPoint()};
    for (int e = 0; e < 2; ++e) {
      EXPECT_NEAR(got[e].x, want[e].x, eps) << c.start << " " << c.sweep;
      EXPECT_NEAR(got[e].y, want[e].y, eps) << c.start << " " << c.sweep;
      EXPECT_NEAR(got[e].z, want[e].z, eps) << c.start << " " << c.sweep;
    }
  }
}

TEST(GiDisplayList, ArcStepsFollowTheChordErrorAtEveryRadius) {
  // Steps a turn keep each chord within a fiftieth of a pixel of the curve: at least 8, at least 128 from 16 pixels
  // on, at most 1024; looked up or worked out, every radius gets the same count.
  const double pi = 3.14159265358979323846;
  auto expected = [&](double r) {
    double perTurn = r > 0.02 ? std::ceil(pi / std::acos(1 - 0.02 / r)) : 8;
    perTurn = std::min(1024.0, std::max(8.0, perTurn));
    if (r >= 16) perTurn = std::max(perTurn, 128.0);
    return int(perTurn);
  };
  for (double r = 0.005; r < 5000; r *= 1.0007) {
    ASSERT_EQ(odgiArcSegments(2 * pi, r), expected(r)) << r;
    const double below = std::nextafter(r, 0.0);
    ASSERT_EQ(odgiArcSegments(2 * pi, below), expected(below)) << below;
  }
  EXPECT_EQ(odgiArcSegments(pi, 1.0), (expected(1.0) + 1) / 2);  // half a turn, rounded up
  EXPECT_EQ(odgiArcSegments(2 * pi, std::nan("")), 8);
  EXPECT_EQ(odgiArcSegments(2 * pi, -3), 8);
  EXPECT_EQ(odgiArcSegments(2 * pi, 1e300), 1024);
}
