// Complex linetypes: shapes and texts placed along the dashes with their offset, rotation and scale.
#include "GsTestSupport.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// A shape file holding shape 130: a tick one unit up and one unit down through the origin.
std::string writeTickShapes() {
  std::string s = std::string("AutoCAD-86 shapes 1.0\r\n\x1a");
  std::vector<uint8_t> b(s.begin(), s.end());
  // Writes the low byte first: 130 becomes 0x82, 0x00.
  auto put16 = [&](unsigned v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  const std::vector<uint8_t> def = {'T', 0, 0x14, 0x02, 0x1C, 0x01, 0x1C, 0x00};
  put16(130); put16(130); put16(1);
  // The shape's number and the length of its definition, 8 bytes here, come before the definition
  // itself.
  put16(130); put16(unsigned(def.size()));
  b.insert(b.end(), def.begin(), def.end());
  std::string path = testing::TempDir() + "quillon_ticks.shx";
  // Binary mode keeps the line ends and the other bytes as they are on every platform.
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  // The stream closes as the function returns, so the file is complete before a style refers to
  // it. The calling test removes it.
  return path;
}

// A database with the few helpers that linetype tests need. Styles come first, then linetypes
// whose dashes refer to them, then lines that use the linetype.
struct Fixture {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  OdDbObjectId style(const OdString& name, const OdString& file, bool shapeFile) {
    auto st = odMake<OdDbTextStyleTableRecord>();
    st->name = name;
    st->fileName = file;
    // Flag 1 marks the style as a shape file and not a text font.
    st->flags = shapeFile ? 1 : 0;
    OdDbObjectId id = db->addObject(st);
    // Adding the object gives it an id; the table entry makes it known by name.
    db->table(db->getTextStyleTableId())->add(id, name);
    return id;
  }
  OdDbObjectId linetype(const OdString& name, std::vector<OdDbLinetypeTableRecord::Dash> dashes) {
    auto lt = odMake<OdDbLinetypeTableRecord>();
    lt->name = name;
    lt->dashes = std::move(dashes);
    // Gaps are stored as negative lengths, so magnitudes are summed: a dash of 1 and a gap of -1
    // make a pattern of 2. The loop reads the record's dashes because the argument has been moved
    // from.
    for (const auto& d : lt->dashes) lt->patternLength += std::fabs(d.length);
    OdDbObjectId id = db->addObject(lt);
    db->table(db->getLinetypeTableId())->add(id, name);
    return id;
  }
  OdDbObjectId line(OdGePoint3d a, OdGePoint3d b, OdDbObjectId lt) {
    auto l = odMake<OdDbLine>();
    l->start = a;
    l->end = b;
    l->setLinetype(lt);
    return db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(l);
  }
  OdGiDisplayList vectorize() {
    OdGiDisplayList list;
    OdGiVectorizer v(*db, list);
    v.vectorizeBlock(db->getModelSpaceId());
    return list;
  }
};

// A positive length is a dash, a negative one a gap and zero a dot; the remaining fields keep
// their defaults, so nothing is placed on it.
OdDbLinetypeTableRecord::Dash dash(double len) {
  OdDbLinetypeTableRecord::Dash d;
  d.length = len;
  return d;
}

TEST(GiLinetype, ShapesSitAtTheEndOfTheirDashesTurnedWithThePath) {
  std::string path = writeTickShapes();
  Fixture f;
  OdDbObjectId shapes = f.style(L"TICKS", OdString::fromUtf8(path), true);
  auto tick = dash(1);
  // Type 4 is a shape whose rotation is relative to the path; 5, used in the next test, is the
  // absolute one.
  tick.complexType = 4;
  tick.shapeNumber = 130;
  tick.style = shapes;
  // Halves the strokes of the tick, which are one unit long in the file.
  tick.scale = 0.5;
  OdDbObjectId lt = f.linetype(L"TRACK", {tick, dash(-1)});
  struct Case { OdGePoint3d a, b; };
  const Case cases[] = {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}};
  std::vector<OdDbObjectId> ids;
  for (const auto& c : cases) ids.push_back(f.line(c.a, c.b, lt));
  auto list = f.vectorize();
  ASSERT_EQ(list.failures, 0u);
  for (size_t k = 0; k < ids.size(); ++k) {
    OdGeVector3d along = (cases[k].b - cases[k].a).normal();
    // The unit vector to the left of the path: for a line along x it is +y.
    OdGeVector3d side = OdGeVector3d::kZAxis.crossProduct(along);
    int dashes = 0, ticks = 0;
    for (auto* p : list.primitivesOf(ids[k])) {
      const OdGePoint3d q[2] = {list.points[p->firstPoint], list.points[p->firstPoint + 1]};
      ASSERT_EQ(p->numPoints, 2u);
      OdGeVector3d d = q[1] - q[0];
      // A tick stands square to the path and has no part along it, so whatever has one is a dash.
      if (std::fabs(d.dotProduct(along)) > 1e-9) { ++dashes; continue; }
      // a tick: half a unit to one side of the path at the end of a dash (1, 3, 5, ...)
      ++ticks;
      EXPECT_NEAR(std::fabs(d.dotProduct(side)), 0.5, 1e-9) << k;
      // Distance from the start of the line. The pattern is 2 long with its dash first, so dashes
      // end at odd distances and the remainder by 2 is 1.
      double s = (q[0] - cases[k].a).dotProduct(along);
      EXPECT_NEAR(std::fmod(s, 2.0), 1.0, 1e-9) << k;
    }
    // A line of 10 holds the pattern of 2 five times.
    EXPECT_EQ(dashes, 5) << k;
    EXPECT_EQ(ticks, 10) << k;  // two strokes each at 1, 3, 5, 7, 9
  }
  std::remove(path.c_str());
}

TEST(GiLinetype, ShapeRotationIsRelativeToThePathOrAbsolute) {
  std::string path = writeTickShapes();
  const double quarter = 1.5707963267948966;
  // The last field is the direction the strokes must have. Unturned, the tick points along y; a
  // relative rotation adds the direction of the path, which gives (-1, 1) on the diagonal, while
  // an absolute one ignores it.
  struct Case { const char* what; OdGeVector3d along; int type; double rotation; OdGeVector3d tick; };
  const Case cases[] = {
      {"relative, turned a quarter", {1, 0, 0}, 4, quarter, {1, 0, 0}},
      {"absolute, along a vertical path", {0, 1, 0}, 5, 0, {0, 1, 0}},
      {"absolute, turned a quarter", {1, 0, 0}, 5, quarter, {1, 0, 0}},
      {"relative on a diagonal", OdGeVector3d(1, 1, 0).normal(), 4, 0, OdGeVector3d(-1, 1, 0).normal()},
  };
  for (const auto& c : cases) {
    Fixture f;
    OdDbObjectId shapes = f.style(L"TICKS", OdString::fromUtf8(path), true);
    auto tick = dash(1);
    tick.complexType = c.type;
    tick.shapeNumber = 130;
    tick.style = shapes;
    tick.scale = 0.5;
    tick.rotation = c.rotation;
    OdDbObjectId id = f.line({0, 0, 0}, OdGePoint3d(0, 0, 0) + c.along * 10, f.linetype(L"T", {tick, dash(-1)}));
    auto list = f.vectorize();
    int ticks = 0;
    for (auto* p : list.primitivesOf(id)) {
      const OdGePoint3d q[2] = {list.points[p->firstPoint], list.points[p->firstPoint + 1]};
      // Told apart by length and not by direction, because an absolute tick on a vertical path
      // lies along the dashes.
      if (std::fabs(q[0].distanceTo(q[1]) - 0.5) > 1e-9) continue;  // dashes are 1 long
      ++ticks;
      // The sign is dropped, since a stroke may run either way along its axis.
      EXPECT_NEAR(std::fabs((q[1] - q[0]).normal().dotProduct(c.tick)), 1, 1e-9) << c.what;
    }
    EXPECT_EQ(ticks, 10) << c.what;
  }
  std::remove(path.c_str());
}

TEST(GiLinetype, TextsFollowTheLineAndFallBackToDeviceText) {
  Fixture f;
  // A font that can't be found, so the text stays a text primitive and isn't drawn as strokes.
  OdDbObjectId st = f.style(L"LTTEXT", L"no_such_font_for_quillon.shx", false);
  auto gap = dash(-2);
  gap.complexType = 2;  // relative rotation
  gap.style = st;
  gap.text = L"GAS";
  gap.scale = 0.25;
  // Measured along the path from the end of the gap: 4 - 0.5 gives the 3.5 expected below.
  gap.offsetX = -0.5;
  gap.offsetY = -0.1;
  OdDbObjectId lt = f.linetype(L"GASLINE", {dash(2), gap});
  OdDbObjectId id = f.line({0, 0, 0}, {0, 9, 0}, lt);
  auto list = f.vectorize();
  std::vector<OdGiTextRun> texts;
  for (auto* p : list.primitivesOf(id))
    if (p->kind == OdGiPrimitive::kText) texts.push_back(list.text(p->text()));
  ASSERT_EQ(texts.size(), 2u);  // after the gaps ending at 4 and 8
  EXPECT_EQ(texts[0].text, L"GAS");
  EXPECT_NEAR(texts[0].origin.y, 3.5, 1e-9);
  EXPECT_NEAR(texts[0].origin.x, 0.1, 1e-9);   // y offset -0.1 is to the right of a line going up
  EXPECT_NEAR(texts[0].xDir.normal().y, 1, 1e-9);  // along the line
  // The dash's scale gives the height of the text.
  EXPECT_NEAR(texts[0].yDir.length(), 0.25, 1e-9);
}

TEST(GiLinetype, CorpusShapeFileDrawsAlongALine) {
  std::string path = gstest::corpusDir() + "/shx/ltypeshp.shx";
  if (!std::ifstream(path)) GTEST_SKIP() << "corpus absent";
  Fixture f;
  OdDbObjectId shapes = f.style(L"LTYPESHP", OdString::fromUtf8(path), true);
  // A dot of no length carries the shape, so boxes stand between dash and gap and the pattern
  // stays 1 long.
  auto box = dash(0);
  box.complexType = 4;
  box.shapeNumber = 132;  // BOX
  box.style = shapes;
  box.scale = 0.1;
  OdDbObjectId lt = f.linetype(L"BOXES", {dash(0.5), box, dash(-0.5)});
  OdDbObjectId id = f.line({0, 0, 0}, {10, 0, 0}, lt);
  auto list = f.vectorize();
  size_t strokes = 0;
  double maxY = 0;
  for (auto* p : list.primitivesOf(id)) {
    // Dashes have two points, so anything longer belongs to a box.
    if (p->numPoints > 2) ++strokes;
    // The line lies on y 0, so any height comes from the boxes.
    for (uint32_t i = 0; i < p->numPoints; ++i) maxY = std::max(maxY, std::fabs(list.points[p->firstPoint + i].y));
  }
  // The pattern fits ten times on the line; one box fewer is accepted.
  EXPECT_GE(strokes, 9u);
  // The two limits show that the shape was drawn and that its scale of 0.1 was applied, without
  // fixing its exact size.
  EXPECT_GT(maxY, 0.05);
  EXPECT_LT(maxY, 0.5);
}

}  // namespace
