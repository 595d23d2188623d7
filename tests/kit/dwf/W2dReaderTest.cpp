// The W2D reader: the same figure in binary and readable opcodes, the entities each opcode family gives,
// relative coordinates, colours, line weights and patterns, damaged and hostile streams, and the corpus.
#include "kit/AuditInfo.h"
#include "kit/dwf/W2dColors.h"
#include "kit/dwf/W2dReader.h"
#include "kit/dwf/ZipArchive.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A missing file fails the expectation but does not stop the test: the empty result goes on to the
// reader, which rejects empty data.
Bytes fixture(const std::string& name) {
  std::ifstream f(std::string(QUILLON_SOURCE_DIR) + "/tests/kit/dwf/fixtures/w2d/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Low byte first, with negative numbers in two's complement: -20 becomes EC FF.
Bytes le16(int v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes le32(int64_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Puts a body between the header and the end marker, so that a test spells out only its opcodes.
Bytes stream(const Bytes& body) { return cat({bytes("(W2D V06.00)"), body, bytes("(EndOfDWF)")}); }

// Keeps the third text of each report, so tests can count the problems and print what they were.
// The reader reports damage here instead of throwing once the data is accepted as W2D.
struct CountingAudit : OdDbAuditInfo {
  std::vector<std::string> errors;
  void printError(const OdString&, const OdString&, const OdString& what, const OdString&) override {
    errors.push_back(what.toUtf8());
  }
};

// Holds the database together with the entities read into it. The reader is given the address of
// audit, so the object is kept on the heap and not moved.
struct Sheet {
  OdDbDatabasePtr db;
  OdDbObjectId block;
  CountingAudit audit;
  std::vector<OdDbEntityPtr> entities;
};

// Imports a stream into the paper space of a new database and collects the entities in block
// order, which the tests rely on when they index them. The defaults leave coordinates unscaled and
// take one logical unit as a millimetre. Exceptions from the reader pass through to the test.
std::unique_ptr<Sheet> read(const Bytes& data, bool preserveIndices = false,
                            const OdGeMatrix3d& toTarget = OdGeMatrix3d(), double mmPerUnit = 1) {
  auto s = std::make_unique<Sheet>();
  s->db = OdDbDatabase::createWithDefaults(OdDb::kMetric);
  s->block = s->db->getPaperSpaceId();
  W2dTarget t;
  t.database = s->db.get();
  t.blockId = s->block;
  t.toTarget = toTarget;
  t.audit = &s->audit;
  t.millimetresPerUnit = mmPerUnit;
  W2dImportOptions o;
  o.preserveColorIndices = preserveIndices;
  odReadW2d(data.data(), data.size(), t, o);
  for (auto id : s->block.openAs<OdDbBlockTableRecord>()->entities()) s->entities.push_back(id.openAs<OdDbEntity>());
  return s;
}

std::string num(double v) {
  char b[32];
  // Values that would round to zero are set to zero first, so that -0.00002 prints as 0.0000 and
  // not as -0.0000.
  std::snprintf(b, sizeof b, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
  return b;
}
std::string pt(const OdGePoint3d& p) { return num(p.x) + "," + num(p.y); }
std::string pt(const OdGePoint2d& p) { return num(p.x) + "," + num(p.y); }

// Everything the reader decides about an entity, as text.
std::string describe(const OdDbEntity& e) {
  // Each cast that succeeds adds the fields of its type, so the text starts with the common
  // properties and ends with the geometry. Tests compare these strings whole, so a change of
  // format here changes the expected texts below.
  std::ostringstream o;
  o << e.dxfName() << " layer=" << e.layer().toUtf8() << " lt=" << e.linetype().toUtf8() << " lw=" << e.lineWeight();
  const OdCmColor& c = e.color();
  // Hex without leading zeros: 10,20,30 prints as a141e. The switch back to decimal keeps the
  // later counts and edge types readable.
  if (c.isByColor()) o << " rgb=" << std::hex << c.rgb() << std::dec;
  else o << " aci=" << c.colorIndex();
  if (auto l = dynamic_cast<const OdDbLine*>(&e)) o << " " << pt(l->start) << " " << pt(l->end);
  if (auto p = dynamic_cast<const OdDbPolyline*>(&e)) {
    o << (p->closed ? " closed" : " open");
    for (const auto& v : p->vertices) o << " " << pt(v.point);
  }
  if (auto c2 = dynamic_cast<const OdDbCircle*>(&e)) o << " " << pt(c2->center) << " r=" << num(c2->radius);
  if (auto a = dynamic_cast<const OdDbArc*>(&e))
    o << " " << pt(a->center) << " r=" << num(a->radius) << " " << num(a->startAngle) << ".." << num(a->endAngle);
  if (auto el = dynamic_cast<const OdDbEllipse*>(&e))
    o << " " << pt(el->center) << " major=" << num(el->majorAxis.x) << "," << num(el->majorAxis.y)
      << " ratio=" << num(el->radiusRatio) << " " << num(el->startParam) << ".." << num(el->endParam);
  if (auto h = dynamic_cast<const OdDbHatch*>(&e)) {
    o << (h->solidFill ? " solid" : " pattern");
    for (const auto& l : h->loops) {
      o << " [";
      for (const auto& p : l.points) o << " " << pt(p);
      // Prints only centre and radius. A straight edge therefore shows as zeros, and an elliptic
      // one shows a radius of 0; the type number tells them apart.
      for (const auto& ed : l.edges) o << " edge" << ed.type << ":" << pt(ed.center) << ":" << num(ed.radius);
      o << " ]";
    }
  }
  if (auto s = dynamic_cast<const OdDbSolid*>(&e))
    for (const auto& p : s->corners) o << " " << pt(p);
  if (auto sp = dynamic_cast<const OdDbSpline*>(&e)) {
    for (const auto& p : sp->controlPoints) o << " " << pt(p);
    o << " knots";
    for (double k : sp->knots) o << " " << k;
  }
  if (auto t = dynamic_cast<const OdDbText*>(&e)) {
    auto style = t->textStyle.openAs<OdDbTextStyleTableRecord>();
    // A question mark stands for a style that does not resolve, so that a broken reference shows
    // up as a difference in the text instead of a crash.
    o << " '" << t->text.toUtf8() << "' " << pt(t->position) << " h=" << num(t->height) << " rot=" << num(t->rotation)
      << " style=" << (style ? style->name.toUtf8() : std::string("?"));
  }
  if (auto im = dynamic_cast<const OdDbRasterImage*>(&e)) {
    auto def = im->imageDef.openAs<OdDbRasterImageDef>();
    o << " " << pt(im->origin) << " u=" << num(im->uVector.x) << " v=" << num(im->vVector.y) << " " << num(im->size.x)
      << "x" << num(im->size.y) << " " << (def ? def->embeddedFormat.toUtf8() : std::string("?"))
      << " bytes=" << (def ? def->embeddedData.size() : 0);
  }
  if (auto p = dynamic_cast<const OdDbPoint*>(&e)) o << " " << pt(p->position);
  return o.str();
}

std::vector<std::string> describeAll(const Sheet& s) {
  std::vector<std::string> out;
  for (const auto& e : s.entities) out.push_back(describe(*e));
  return out;
}

// Maps logical units to sheet units, so that a point at 1000,1000 in the stream is expected at
// 10,10. Z is left alone.
const OdGeMatrix3d kHundredth = OdGeMatrix3d::scaling(0.01, 0.01, 1);

}  // namespace

// The binary form serves as the reference and the readable and compressed forms must match it
// entity by entity, order included. The values themselves are checked in the next test.
TEST(W2dReader, BinaryReadableAndCompressedFormsOfTheFigureGiveTheSameEntities) {
  auto reference = read(fixture("figure_binary.w2d"), false, kHundredth);
  ASSERT_EQ(reference->entities.size(), 16u);
  EXPECT_TRUE(reference->audit.errors.empty());
  for (const char* name : {"figure_ascii.w2d", "compressed_zlib.w2d", "compressed_runs.w2d"}) {
    SCOPED_TRACE(name);
    auto other = read(fixture(name), false, kHundredth);
    EXPECT_TRUE(other->audit.errors.empty()) << (other->audit.errors.empty() ? "" : other->audit.errors[0]);
    EXPECT_EQ(describeAll(*other), describeAll(*reference));
  }
}

TEST(W2dReader, EachOpcodeFamilyGivesItsEntity) {
  auto s = read(fixture("figure_binary.w2d"), false, kHundredth);
  // One string per entity in drawing order. The order is part of what is tested, since layer,
  // pattern and colour are states that apply from the opcode that sets them onward.
  auto d = describeAll(*s);
  ASSERT_EQ(d.size(), 16u);
  // Index 3 of the default colour map, 40 logical units at 0.01 mm each.
  EXPECT_EQ(d[0], "LINE layer=Walls lt=ByLayer lw=40 rgb=808000 10.0000,10.0000 15.0000,12.0000");
  EXPECT_EQ(d[1], "LINE layer=Walls lt=ByLayer lw=40 rgb=808000 1000.0000,20.0000 20.0000,900.0000");
  EXPECT_EQ(d[2], "LWPOLYLINE layer=Walls lt=ByLayer lw=40 rgb=808000 open 20.0000,20.0000 30.0000,20.0000 30.0000,30.0000");
  // A chain back to its start is a closed polyline without the repeated point.
  EXPECT_EQ(d[3], "LWPOLYLINE layer=Walls lt=ByLayer lw=40 rgb=808000 closed 40.0000,40.0000 41.0000,40.0000 "
                  "41.0000,41.0000 40.0000,41.0000");
  EXPECT_EQ(d[4], "LINE layer=Walls lt=ByLayer lw=40 rgb=808000 0.1000,0.1000 0.2000,0.2000");
  EXPECT_EQ(d[5], "LINE layer=Walls lt=ByLayer lw=40 rgb=808000 0.3000,0.3000 0.4000,0.1000");
  EXPECT_EQ(d[6], "CIRCLE layer=Doors lt=Dashed lw=40 rgb=808000 50.0000,50.0000 r=2.5000");
  // Angles are in radians: the arc is a quarter turn, from 0 to 1.5708.
  EXPECT_EQ(d[7], "ARC layer=Doors lt=Dashed lw=40 rgb=808000 60.0000,50.0000 r=3.0000 0.0000..1.5708");
  // Tilted 45 degrees, half of it drawn.
  EXPECT_EQ(d[8], "ELLIPSE layer=Doors lt=Dashed lw=40 rgb=808000 70.0000,50.0000 major=2.8284,2.8284 ratio=0.5000 "
                  "0.0000..3.1416");
  // Filled shapes keep the layer and colour but not the pen: the linetype is ByLayer and the
  // weight -1, although Dashed and 40 applied to the ellipse before.
  EXPECT_EQ(d[9], "HATCH layer=Doors lt=ByLayer lw=-1 rgb=808000 solid [ 80.0000,10.0000 90.0000,10.0000 85.0000,18.0000 ]");
  // Two triangles of the strip make one four-cornered solid.
  EXPECT_EQ(d[10], "SOLID layer=Doors lt=ByLayer lw=-1 rgb=808000 1.0000,60.0000 6.0000,60.0000 1.0000,65.0000 6.0000,65.0000");
  // One hatch with two loops: the outer square and, inside it, the triangle that stays open.
  EXPECT_EQ(d[11], "HATCH layer=Doors lt=ByLayer lw=-1 rgb=808000 solid [ 0.0000,80.0000 10.0000,80.0000 10.0000,90.0000 "
                   "0.0000,90.0000 ] [ 2.0000,82.0000 2.0000,88.0000 8.0000,88.0000 ]");
  // A cubic Bezier curve carries over exactly as a spline of one span: four control points, with
  // the knots 0 and 1 each repeated four times.
  EXPECT_EQ(d[12], "SPLINE layer=Doors lt=ByLayer lw=40 rgb=808000 20.0000,80.0000 22.0000,86.0000 28.0000,86.0000 "
                   "30.0000,80.0000 knots 0 0 0 0 1 1 1 1");
  // The colour is 10,20,30 in hex with its leading zero dropped, and the rotation is a quarter
  // turn.
  EXPECT_EQ(d[13], "TEXT layer=Doors lt=ByLayer lw=-1 rgb=a141e 'Hello W2D' 40.0000,80.0000 h=2.0000 rot=1.5708 style=Arial");
  // The invisible line is not there; the Gouraud triangle takes the mean of its corner colours.
  EXPECT_EQ(d[14], "SOLID layer=Walls lt=ByLayer lw=-1 rgb=555555 50.0000,80.0000 54.0000,80.0000 52.0000,83.0000 "
                   "52.0000,83.0000");
  EXPECT_EQ(d[15].substr(0, 5), "IMAGE");
  // 70 bytes are 54 of bitmap headers and 2 x 2 pixels of four bytes each.
  EXPECT_NE(d[15].find("60.0000,80.0000 u=1.0000 v=1.0000 2.0000x2.0000 bmp bytes=70"), std::string::npos) << d[15];
}

TEST(W2dReader, EmbeddedPixelsBecomeATopDownBitmap) {
  // Read without scaling; the checks below concern only the bytes of the bitmap, not its place on
  // the sheet.
  auto s = read(fixture("figure_binary.w2d"));
  auto img = dynamic_cast<const OdDbRasterImage*>(s->entities[15].get());
  ASSERT_TRUE(img);
  auto def = img->imageDef.openAs<OdDbRasterImageDef>();
  ASSERT_TRUE(def);
  const auto& b = def->embeddedData;
  // 14 bytes of file header and 40 of info header, then four pixels of four bytes.
  ASSERT_EQ(b.size(), 54u + 16u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // Bytes 22 to 25 hold the height, low byte first. A negative height is how the format marks rows
  // stored from the top; with a positive one the image would appear upside down.
  EXPECT_EQ(int32_t(b[22] | b[23] << 8 | b[24] << 16 | b[25] << 24), -2);  // rows top-down
  // First pixel red, second green, as BGRA.
  EXPECT_EQ(Bytes(b.begin() + 54, b.begin() + 58), Bytes({0, 0, 255, 255}));
  EXPECT_EQ(Bytes(b.begin() + 58, b.begin() + 62), Bytes({0, 255, 0, 255}));
  // The definition has to be filed in the image dictionary of the database, not only referenced by
  // the image.
  EXPECT_TRUE(s->db->getNamedObjectsDictionaryId().openAs<OdDbDictionary>()->has(L"ACAD_IMAGE_DICT"));
}

TEST(W2dReader, RelativeCoordinatesAccumulateFromThePreviousPoint) {
  // Current point set to (1000,2000); then 16-bit and 32-bit relative points, each from the point before,
  // whatever opcode gave that point.
  Bytes body = cat({bytes("O"), le32(1000), le32(2000),
                    Bytes{0x0C}, le16(5), le16(5), le16(10), le16(-20),        // (1005,2005) (1015,1985)
                    bytes("l"), le32(100000), le32(-1985), le32(-1), le32(1),  // (101015,0) (101014,1)
                    Bytes{0x10, 3}, le16(-14), le16(-1), le16(-32768), le16(0), le16(32767), le16(32767),
                    // (101000,0) (68232,0) (100999,32767)
                    bytes("r"), le32(-100000), le32(10), le32(7),              // centre (999,32777)
                    Bytes{0x8C, 1}, le16(1), le16(1), le16(2), le16(2)});      // (1000,32778) (1002,32780)
  auto s = read(stream(body));
  auto d = describeAll(*s);
  ASSERT_EQ(d.size(), 5u);
  EXPECT_NE(d[0].find(" 1005.0000,2005.0000 1015.0000,1985.0000"), std::string::npos) << d[0];
  EXPECT_NE(d[1].find(" 101015.0000,0.0000 101014.0000,1.0000"), std::string::npos) << d[1];
  // The steps -32768 and 32767 are the ends of the signed 16-bit range: 101000 - 32768 = 68232,
  // then 68232 + 32767 = 100999. Reading them as unsigned would move the second point the wrong
  // way.
  EXPECT_NE(d[2].find(" 101000.0000,0.0000 68232.0000,0.0000 100999.0000,32767.0000"), std::string::npos) << d[2];
  // The centre is relative as well, 100999 - 100000 = 999 and 32767 + 10 = 32777, and becomes the
  // current point for the next opcode. The radius of 7 does not move it.
  EXPECT_NE(d[3].find(" 999.0000,32777.0000 r=7.0000"), std::string::npos) << d[3];
  EXPECT_NE(d[4].find(" 1000.0000,32778.0000 1002.0000,32780.0000"), std::string::npos) << d[4];
}

TEST(W2dReader, ZeroCountMeansAnExtendedCountFollows) {
  // A count byte reaches only 255. Zero says that a 16-bit number follows, to which 256 is added,
  // so 300 points are written as 0 and 44.
  Bytes body = cat({bytes("p"), Bytes{0}, le16(300 - 256)});
  // Each point is one unit to the right of the last, while y alternates between -1 and 0. The last
  // x therefore equals the number of points, and a lost or repeated point would show in it.
  for (int i = 0; i < 300; ++i) body = cat({body, le32(1), le32(i % 2 ? 1 : -1)});
  auto s = read(stream(body));
  ASSERT_EQ(s->entities.size(), 1u);
  auto pl = dynamic_cast<const OdDbPolyline*>(s->entities[0].get());
  ASSERT_TRUE(pl);
  EXPECT_EQ(pl->vertices.size(), 300u);
  EXPECT_DOUBLE_EQ(pl->vertices[299].point.x, 300);
  EXPECT_TRUE(s->audit.errors.empty());
}

TEST(W2dReader, ColourIndexIsKeptOnlyWhenAskedAndTheMapIsTheIndexPalette) {
  std::string indexMap = "(ColorMap 256";
  // Writes out the index palette as an explicit map, splitting each 0xRRGGBB value into its three
  // channels. Only a map equal to this palette lets the reader keep an index.
  for (int i = 0; i < 256; ++i) {
    uint32_t c = odW2dIndexColor(i);
    indexMap += " " + std::to_string(c >> 16) + "," + std::to_string((c >> 8) & 255) + "," + std::to_string(c & 255) + ",255";
  }
  indexMap += ")";
  // The pairs differ in one thing at a time. With the default map, index 1 stays the true colour
  // 800000 even when indices are asked for; with the index palette it becomes aci=1. Index 0, a
  // direct colour and an index beyond the map fall back to true colours, and index 9 in a map of
  // two gives the second entry.
  struct Case {
    const char* what;
    std::string body;
    bool preserve;
    const char* color;
  } const cases[] = {
      {"default map, indices preserved", "C 1 L 0,0 1,1", true, "rgb=800000"},
      {"default map, true colours", "C 1 L 0,0 1,1", false, "rgb=800000"},
      {"index palette, indices preserved", indexMap + " C 1 L 0,0 1,1", true, "aci=1"},
      {"index palette, true colours", indexMap + " C 1 L 0,0 1,1", false, "rgb=ff0000"},
      {"index palette, index 0 is no colour index", indexMap + " C 0 L 0,0 1,1", true, "rgb=0"},
      {"index palette, direct colour", indexMap + " (Color 1,2,3,255) L 0,0 1,1", true, "rgb=10203"},
      {"index out of the map", "(ColorMap 2 1,1,1,255 2,2,2,255) C 9 L 0,0 1,1", true, "rgb=20202"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = read(stream(bytes(c.body)), c.preserve);
    ASSERT_EQ(s->entities.size(), 1u);
    // Hex is printed without leading zeros, so rgb=0 can match only black.
    EXPECT_NE(describe(*s->entities[0]).find(c.color), std::string::npos) << describe(*s->entities[0]);
  }
}

TEST(W2dReader, LineWeightsGoToTheNearestStandardWeight) {
  // Weights are in hundredths of a millimetre. 32 units of 0.01 mm are 0.32 mm, nearer to 30 than
  // to 35, while 33 goes up to 35. Beyond the largest standard weight the result stays at 211, and
  // one unit of 0.3 mm gives 30.
  struct Case { int logical; double mmPerUnit; int expected; } const cases[] = {
      {0, 1, 0}, {9, 0.01, 9}, {32, 0.01, 30}, {33, 0.01, 35}, {51, 0.01, 50}, {52, 0.01, 53}, {300, 0.01, 211}, {1, 0.3, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logical);
    // The matrix is the identity, so the weight depends on the millimetres per unit alone.
    auto s = read(stream(bytes("(LineWeight " + std::to_string(c.logical) + ") L 0,0 10,10")), false, OdGeMatrix3d(),
                  c.mmPerUnit);
    ASSERT_EQ(s->entities.size(), 1u);
    EXPECT_EQ(int(s->entities[0]->lineWeight()), c.expected);
  }
}

TEST(W2dReader, LinePatternsBecomeLinetypesInSheetUnits) {
  // The bytes CC 03 are the binary form of the pattern opcode and select Dotted by its number. The
  // space after them matters: a hex digit there would be read as part of the escape in the C++
  // string.
  auto s = read(stream(bytes("(LinePattern ISO_Dash) L 0,0 10,0 \xCC\x03 L 0,0 5,5 (LinePattern Solid) L 1,1 2,2")),
                false, OdGeMatrix3d(), 25.4);
  ASSERT_EQ(s->entities.size(), 3u);
  EXPECT_EQ(s->entities[0]->linetype(), OdString(L"ISO_Dash"));
  EXPECT_EQ(s->entities[1]->linetype(), OdString(L"Dotted"));
  // Solid needs no linetype of its own, so the line goes back to ByLayer.
  EXPECT_EQ(s->entities[2]->linetype(), OdString(L"ByLayer"));
  auto lt = s->entities[0]->linetypeId().openAs<OdDbLinetypeTableRecord>();
  ASSERT_TRUE(lt);
  ASSERT_EQ(lt->dashes.size(), 2u);
  // The pattern is 12 mm of dash and 3 mm of gap. With 25.4 mm to the unit, the sheet is in
  // inches, so the lengths are divided by 25.4; a negative length is a gap.
  EXPECT_NEAR(lt->dashes[0].length, 12 / 25.4, 1e-9);
  EXPECT_NEAR(lt->dashes[1].length, -3 / 25.4, 1e-9);
}

TEST(W2dReader, LayersAreFoundAgainByNumber) {
  // The readable form gives a number and a name, and the binary AC form gives only a number.
  // Number 7 comes back after 8 was current, so the reader has to remember earlier names and not
  // just the last one.
  auto s = read(stream(bytes("(Layer 7 'Floor Plan') L 0,0 1,1 (Layer 8 Grid) L 0,0 1,1 \xAC\x07 L 0,0 1,1 \xAC\x09 L 0,0 1,1")));
  ASSERT_EQ(s->entities.size(), 4u);
  EXPECT_EQ(s->entities[0]->layer(), OdString(L"Floor Plan"));
  EXPECT_EQ(s->entities[1]->layer(), OdString(L"Grid"));
  EXPECT_EQ(s->entities[2]->layer(), OdString(L"Floor Plan"));
  EXPECT_EQ(s->entities[3]->layer(), OdString(L"9"));  // a number never named
}

TEST(W2dReader, LinksAttachToTheGeometryThatFollows) {
  // The first link defines number 3 with its address and description, the empty one ends it, and
  // the last recalls it by number alone. The second line must therefore carry no link and the
  // third must have one again.
  auto s = read(stream(bytes("(URL (3 'http://example.org/a' 'Part A')) L 0,0 1,1 (URL) L 0,0 1,1 (URL 3) L 0,0 1,1")));
  ASSERT_EQ(s->entities.size(), 3u);
  auto& pe = OdDbEntityHyperlinkPE::instance();
  auto first = pe.getHyperlinkCollection(s->entities[0].get());
  ASSERT_TRUE(first);
  ASSERT_EQ(first->count(), 1);
  EXPECT_EQ(first->item(0)->name(), OdString(L"http://example.org/a"));
  EXPECT_EQ(first->item(0)->description(), OdString(L"Part A"));
  EXPECT_FALSE(pe.hasHyperlink(s->entities[1].get()));
  EXPECT_TRUE(pe.hasHyperlink(s->entities[2].get()));
}

TEST(W2dReader, EveryCutOfTheStreamEndsCleanlyWithWhatWasRead) {
  Bytes full = fixture("figure_binary.w2d");
  size_t previous = 0;
  // Starts at 12 bytes, the length of a header such as (W2D V06.00). From there each cut must be
  // read without an exception, wherever in an opcode it falls.
  for (size_t n = 12; n < full.size(); ++n) {
    Bytes cut(full.begin(), full.begin() + long(n));
    std::unique_ptr<Sheet> s;
    ASSERT_NO_THROW(s = read(cut)) << n;
    // A longer piece of the stream may never give fewer entities than a shorter one: what was
    // complete before the cut stays.
    EXPECT_GE(s->entities.size(), previous) << n;
    EXPECT_LE(s->entities.size(), 16u) << n;
    previous = s->entities.size();
  }
  // Cut inside the image record: the image is lost and the damage reported.
  Bytes cut(full.begin(), full.end() - 20);
  auto s = read(cut);
  EXPECT_EQ(s->entities.size(), 15u);
  EXPECT_EQ(s->audit.errors.size(), 1u);
}

TEST(W2dReader, HostileCountsAndSizesFailCleanly) {
  // Each body claims more than it holds or never ends. The largest polyline count is 256 + 65535 =
  // 65791. In the extended records the size counts what follows it: 2 bytes of opcode, the fields
  // and 1 for the closing brace, so the image record has a correct size while its inner data
  // length of 1000 is false. Bytes{255} is one byte, whereas Bytes(255, 255) is 255 of them.
  struct Case {
    const char* what;
    Bytes body;
  } const cases[] = {
      {"polyline claiming 65791 points", cat({bytes("p"), Bytes{0, 0xFF, 0xFF}, le32(1), le32(1)})},
      {"contour claiming 255 loops of 255 points", cat({bytes("k"), Bytes{255}, Bytes(255, 255), le32(1)})},
      {"readable polyline claiming a billion points", bytes("P 999999999 1,1 2,2")},
      {"extended binary size past the data", cat({bytes("{"), le32(0x7FFFFFF0), le16(0x0001), Bytes{1, 2}})},
      {"extended binary without a size", cat({bytes("{"), le32(0), le16(0x0001)})},
      {"parentheses nested without end", bytes("(Font " + std::string(100000, '('))},
      {"quoted string without end", bytes("(Text 1,1 'never ends")},
      {"unknown single-byte opcode", Bytes{0xFF, 1, 2, 3}},
      {"image data longer than its record", cat({bytes("{"), le32(2 + 24 + 4 + 1), le16(0x0006), le16(1), le16(1), le32(0),
                                                  le32(0), le32(1), le32(1), le32(0), le32(1000), bytes("}")})},
      {"damaged zlib stream", cat({bytes("{"), le32(2 + 4 + 1), le16(0x0011), Bytes{0x78, 0x9C, 0xFF, 0xFF}, bytes("}")})},
      {"run-coded copy before the data", cat({bytes("{"), le32(2 + 4 + 1), le16(0x0010), Bytes{0x10, 0x05, 0x00, 0x00}, bytes("}")})},
      {"text overscore count past the data", cat({Bytes{0x18}, le32(1), le32(1), bytes("'a'"), Bytes{0, 0xFF, 0xFF}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No end marker follows the damage, so the reader has to stop by itself at the end of the
    // data.
    Bytes data = cat({bytes("(W2D V06.00)L 0,0 5,5 "), c.body});
    std::unique_ptr<Sheet> s;
    ASSERT_NO_THROW(s = read(data));
    EXPECT_EQ(s->entities.size(), 1u);  // the line before the damage
    // Exactly one report per stream: reading stops at the damage and does not go on to report what
    // follows from it.
    EXPECT_EQ(s->audit.errors.size(), 1u);
  }
}

TEST(W2dReader, DataThatIsNotW2dIsRejected) {
  // The explicit lengths are needed for the ZIP case, whose zero byte would otherwise end the
  // string early. The package case counts 12 bytes of header and 4 of ZIP signature. Unlike damage
  // further on, these inputs must throw, since nothing in them was accepted as W2D.
  struct Case { const char* what; std::string data; } const cases[] = {
      {"empty", ""},
      {"text", "hello world"},
      {"zip archive", std::string("PK\x03\x04\x14\x00", 6)},
      {"DWF package", std::string("(DWF V06.00)PK\x03\x04", 16)},
      {"bad version", "(W2D Vxx.yy)L 0,0 1,1"},
      {"whitespace only", "   \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      read(bytes(c.data));
      ADD_FAILURE() << "no error";
    } catch (const OdError& e) {
      EXPECT_EQ(e.code(), eInvalidInput);
    }
  }
  // A stream without its header is read from its first opcode; the classic header is taken as well.
  EXPECT_EQ(read(bytes("L 0,0 1,1 L 1,1 2,2"))->entities.size(), 2u);
  EXPECT_EQ(read(bytes("(DWF V00.55)V L 0,0 1,1(EndOfDWF)"))->entities.size(), 1u);
}

TEST(W2dReader, OldStreamsSkipTheirPreviewBlocks) {
  // The two lines differ only in their end points, so the one left shows which block was read: 1,1
  // belongs to Graphics and 9,9 to Thumbnail.
  auto s = read(bytes("(DWF V00.55)(BlockRef 'Thumbnail' 1 2) L 0,0 9,9 (BlockRef 'Graphics' 3 4) L 0,0 1,1(EndOfDWF)"));
  ASSERT_EQ(s->entities.size(), 1u);
  EXPECT_NE(describe(*s->entities[0]).find("1.0000,1.0000"), std::string::npos);
}

TEST(W2dReader, ExtentsCoverTheVisibleGeometry) {
  OdGeExtents3d ext;
  Bytes fig = fixture("figure_binary.w2d");
  // Extents are in the logical units of the stream, with no target matrix. The 32-bit line ends at
  // 100000 here and at 1000 in the scaled test above.
  ASSERT_TRUE(odW2dExtents(fig.data(), fig.size(), ext));
  EXPECT_DOUBLE_EQ(ext.minPoint().x, 0);       // the contour
  EXPECT_DOUBLE_EQ(ext.minPoint().y, 10);      // the multiline (the invisible line at 0,0 does not count)
  EXPECT_DOUBLE_EQ(ext.maxPoint().x, 100000);  // the 32-bit line
  EXPECT_DOUBLE_EQ(ext.maxPoint().y, 90000);
  // Setting a colour and leaving a comment draw nothing, so there are no extents and the result is
  // false.
  Bytes empty = bytes("(W2D V06.00)(Comment 'nothing drawn') C 3 (EndOfDWF)");
  EXPECT_FALSE(odW2dExtents(empty.data(), empty.size(), ext));
}

TEST(W2dReader, EveryStreamOfTheCorpusPackagesReads) {
  const std::string dir = std::string(QUILLON_CORPUS_DIR) + "/dwf/";
  int streams = 0;
  for (const char* name : {"IRD-Addition.dwf", "underlay.dwf", "Arbor-Press-3D.dwf"}) {
    std::ifstream f(dir + name, std::ios::binary);
    // Files that are absent are passed over, so the test also runs with part of the corpus or
    // none.
    if (!f) continue;
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    ZipArchive zip(Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
    for (const auto& entry : zip.entries()) {
      // The length is tested first because size() - 4 is unsigned and would wrap around for a
      // shorter name.
      if (entry.name.size() < 4 || entry.name.compare(entry.name.size() - 4, 4, ".w2d") != 0) continue;
      SCOPED_TRACE(entry.name);
      Bytes data = zip.read(entry);
      auto s = read(data);
      EXPECT_GT(s->entities.size(), 0u);
      EXPECT_TRUE(s->audit.errors.empty()) << (s->audit.errors.empty() ? "" : s->audit.errors[0]);
      OdGeExtents3d ext;
      EXPECT_TRUE(odW2dExtents(data.data(), data.size(), ext));
      ++streams;
    }
  }
  // The skip leaves the test at once, so the count below is compared only when at least one stream
  // was read.
  if (streams == 0) GTEST_SKIP() << "no corpus DWF files";
  EXPECT_EQ(streams, 12);
}

TEST(W2dReader, FilledShapesBecomeSolidHatches) {
  // The wedge spans 0 to 16384 of 65536 units, a quarter turn, and is bounded by a line, an arc
  // and a line, hence edge types 1, 2 and 1. Filled shapes have weight -1; the last two cases are
  // drawn as outlines and take the pen's weight of 0, one for having too few points and one
  // because f turns the fill off.
  struct Case {
    const char* what;
    const char* body;
    const char* expected;
  } const cases[] = {
      {"circle", "F R 100,100 50", "HATCH layer=0 lt=ByLayer lw=-1 rgb=ffffff solid [ edge2:100.0000,100.0000:50.0000 ]"},
      {"circular wedge", "F (Circle 100,100 50 0,16384)",
       "HATCH layer=0 lt=ByLayer lw=-1 rgb=ffffff solid [ edge1:0.0000,0.0000:0.0000 edge2:100.0000,100.0000:50.0000 "
       "edge1:0.0000,0.0000:0.0000 ]"},
      {"ellipse", "F E 100,100 60,30", "HATCH layer=0 lt=ByLayer lw=-1 rgb=ffffff solid [ edge3:100.0000,100.0000:0.0000 ]"},
      {"two points stay a line", "F P 2 0,0 10,10", "LWPOLYLINE layer=0 lt=ByLayer lw=0 rgb=ffffff open 0.0000,0.0000 10.0000,10.0000"},
      {"outline when fill is off", "F f P 3 0,0 10,0 0,10",
       "LWPOLYLINE layer=0 lt=ByLayer lw=0 rgb=ffffff open 0.0000,0.0000 10.0000,0.0000 0.0000,10.0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = read(stream(bytes(c.body)));
    ASSERT_EQ(s->entities.size(), 1u);
    EXPECT_EQ(describe(*s->entities[0]), c.expected);
  }
  // A filled Bezier curve is bounded by the curve and the edge back to its start.
  auto s = read(stream(bytes("F (Bezier 1 0,0 0,100 100,100 100,0)")));
  ASSERT_EQ(s->entities.size(), 1u);
  auto h = dynamic_cast<const OdDbHatch*>(s->entities[0].get());
  ASSERT_TRUE(h);
  ASSERT_EQ(h->loops.size(), 1u);
  // Sixteen steps along the curve give 17 points. At the ninth, halfway, y is 3/8 * 100 + 3/8 *
  // 100 = 75.
  EXPECT_EQ(h->loops[0].points.size(), 17u);
  EXPECT_NEAR(h->loops[0].points[8].y, 75, 1e-9);  // the curve's middle
}

TEST(W2dReader, PolytriangleStripsBecomeSolids) {
  // A strip of n points has n - 2 triangles, and two neighbours on opposite sides of their shared
  // edge join into one solid. Five points thus give a pair and a single. In the folded strip the
  // shared edge runs from 10,0 to 0,10, and both 0,0 and 2,2 lie below it, so joining them would
  // give a wrong shape.
  struct Case {
    const char* what;
    const char* body;
    size_t solids;
  } const cases[] = {
      {"one triangle", "T 3 0,0 10,0 0,10", 1},
      {"two triangles on both sides of their edge", "T 4 0,0 10,0 0,10 10,10", 1},
      {"three triangles", "T 5 0,0 10,0 0,10 10,10 0,20", 2},
      {"a folded strip keeps its triangles apart", "T 4 0,0 10,0 0,10 2,2", 2},
      {"fewer than three points draw nothing", "T 2 0,0 10,0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(stream(bytes(c.body)))->entities.size(), c.solids);
  }
}

TEST(W2dReader, TextTakesTheFontsWidthObliqueAndMirroring) {
  // The width scale counts 1024 as normal, so 512 is half. The oblique angle counts 65536 to the
  // full turn, so 2048 is 11.25 degrees. The second text has a font height of 0 and bounds from -5
  // to 35.
  auto s = read(stream(bytes("(Font (Name Courier) (Style bold) (Height 50) (Widthscale 512) (Oblique 2048) (Flags 6))"
                             "(Text 10,10 'mirrored') (Font (Height 0)) (Text 0,0 'from bounds' (Bounds 0,-5 100,-5 100,35 0,35))")));
  ASSERT_EQ(s->entities.size(), 2u);
  auto t = dynamic_cast<const OdDbText*>(s->entities[0].get());
  ASSERT_TRUE(t);
  EXPECT_DOUBLE_EQ(t->height, 50);
  EXPECT_DOUBLE_EQ(t->widthFactor, 0.5);
  EXPECT_NEAR(t->oblique, 2048 * 2 * M_PI / 65536, 1e-12);
  EXPECT_EQ(t->generationFlags, 6);
  EXPECT_EQ(t->textStyle.openAs<OdDbTextStyleTableRecord>()->name, OdString(L"Courier Bold"));
  auto b = dynamic_cast<const OdDbText*>(s->entities[1].get());
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->height, 40);  // the font gave none: the height of the bounds

  // Flags 24 set the bits 8 and 16 together. Underline and overline have no field of their own in
  // a text entity, so they appear as the codes %%u and %%o in front of the string.
  auto u = read(stream(bytes("(Font (Height 10) (Flags 24)) (Text 0,0 'ab')")));
  ASSERT_EQ(u->entities.size(), 1u);
  EXPECT_EQ(dynamic_cast<const OdDbText*>(u->entities[0].get())->text, OdString(L"%%u%%oab"));
}

TEST(W2dReader, AStreamDrawingMoreThanTheLimitFailsAsOutOfMemory) {
  std::string body;
  // Each line is an entity of its own, so the stream draws exactly 5000.
  for (int i = 0; i < 5000; ++i) body += "L " + std::to_string(i) + ",0 " + std::to_string(i) + ",10 ";
  const Bytes data = stream(bytes(body));
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults(OdDb::kMetric);
  W2dTarget t;
  t.database = db.get();
  t.blockId = db->getPaperSpaceId();
  W2dImportOptions o;
  o.maxEntities = 1000;
  try {
    odReadW2d(data.data(), data.size(), t, o);
    FAIL() << "read past the limit";
  } catch (const OdError& e) {
    // Passing the limit throws, unlike damage, which is only reported; the message names the limit
    // so that the cause can be told from the text.
    EXPECT_EQ(e.code(), eOutOfMemory);
    EXPECT_EQ(std::string(e.what()), "out of memory: the DWF stream draws more than 1000 entities");
  }
  // A limit equal to the number of entities is enough. The run uses the same database and block as
  // the failed one, so the count has to start afresh with each call.
  o.maxEntities = 5000;
  EXPECT_NO_THROW(odReadW2d(data.data(), data.size(), t, o));
}
