// Compiled shape files: the shape byte codes drawn as strokes, the three file kinds, damaged files, and
// shape-font text in the vectoriser with its fallback to device text.
#include "GsTestSupport.h"
#include "kit/gs/GiShxFont.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<uint8_t>;
// The spec holds the command bytes with their closing zero but without the name; definition() adds
// that when a file is built.
struct Shape { uint16_t code; Bytes spec; };

// Low byte first, with higher bits dropped by the casts: 0x889F is stored as 9F 88. put32 follows
// the same order by writing its low half first.
void put16(Bytes& b, unsigned v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }
Bytes signature(const char* kind) {
  std::string s = std::string("AutoCAD-86 ") + kind + " 1.0\r\n\x1a";
  return Bytes(s.begin(), s.end());
}
// A definition starts with a null-terminated name, here the one letter S. The sizes written in the
// files count those two bytes, so they must be taken from the result of this function and not from
// the spec.
Bytes definition(const Shape& s) {
  Bytes d = {'S', 0};
  for (uint8_t b : s.spec) d.push_back(b);
  return d;
}
// A plain shape file; a font when a shape 0 (above, below, modes, 0) is among them.
Bytes shapesFile(const std::vector<Shape>& shapes) {
  Bytes b = signature("shapes");
  // The header takes the codes at the two ends of the list, which therefore must not be empty.
  // They are not the lowest and highest: a list of 0, Z, P writes P as the last code although Z is
  // greater.
  put16(b, shapes.front().code);
  put16(b, shapes.back().code);
  put16(b, unsigned(shapes.size()));
  // The index holds codes and sizes but no offsets, so a definition is found by adding up the
  // sizes before it. Both loops must go through the shapes in the same order.
  for (const auto& s : shapes) { put16(b, s.code); put16(b, unsigned(definition(s).size())); }
  for (const auto& s : shapes) { Bytes d = definition(s); b.insert(b.end(), d.begin(), d.end()); }
  return b;
}
Bytes unifontFile(const std::vector<Shape>& shapes) {
  Bytes b = signature("unifont");
  // The count includes the information record, which is written first and has a size but no code.
  put32(b, uint32_t(shapes.size() + 1));
  // The name U and its null, then the font's values: the 10 is the height above the baseline that
  // the mapping test reads back through above().
  Bytes info = {'U', 0, 10, 2, 0, 0, 0, 0};
  put16(b, unsigned(info.size()));
  b.insert(b.end(), info.begin(), info.end());
  // There is no separate index in this kind; code, size and definition follow one another for each
  // shape.
  for (const auto& s : shapes) {
    Bytes d = definition(s);
    put16(b, s.code);
    put16(b, unsigned(d.size()));
    b.insert(b.end(), d.begin(), d.end());
  }
  return b;
}
Bytes bigfontFile(const std::vector<Shape>& shapes, unsigned leadFirst, unsigned leadLast) {
  Bytes b = signature("bigfont");
  // Must be worked out while b holds just the signature. To that come three 16-bit fields (6), one
  // lead byte range (4) and 8 bytes of index per shape. With a 25-byte signature and two shapes
  // the definitions start at 25 + 6 + 4 + 16 = 51.
  size_t headerEnd = b.size() + 6 + 4 + shapes.size() * 8;
  put16(b, unsigned(headerEnd));
  put16(b, unsigned(shapes.size()));
  put16(b, 1);
  put16(b, leadFirst);
  put16(b, leadLast);
  // Offsets count from the start of the file. If the first definition is 7 bytes long and starts
  // at 51, the second is entered at 58.
  size_t off = headerEnd;
  for (const auto& s : shapes) {
    put16(b, s.code);
    put16(b, unsigned(definition(s).size()));
    put32(b, uint32_t(off));
    off += definition(s).size();
  }
  for (const auto& s : shapes) { Bytes d = definition(s); b.insert(b.end(), d.begin(), d.end()); }
  return b;
}

// The letter L of a font 4 units high: up (pen up), down 4 and right 3 drawn, then a pen-up step right.
const Bytes kLetterL = {0x02, 0x44, 0x01, 0x4C, 0x30, 0x02, 0x10, 0x00};
// Height 4 above the baseline, nothing below it, and mode 0, which means horizontal text alone.
// The height is what text is scaled by later.
const Shape kFontInfo = {0, {4, 0, 0, 0}};

// M calls L as a subshape and Z calls itself, so tests built on this font, including the damaged
// variants, also meet nested and endless calls.
Bytes tinyFont() {
  return shapesFile({kFontInfo, {'L', kLetterL}, {'M', {0x07, 'L', 0x10, 0x00}}, {'Z', {0x07, 'Z', 0x10, 0x00}}});
}

// The stream is a local, so it is flushed and closed by the time the caller has the path and the
// font can be read. Removing the file is left to the caller.
std::string writeTemp(const std::string& name, const Bytes& b) {
  std::string path = testing::TempDir() + name;
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return path;
}

bool near(const OdGePoint2d& a, double x, double y, double tol = 1e-9) { return std::fabs(a.x - x) < tol && std::fabs(a.y - y) < tol; }

TEST(GiShxFont, ShapeCodesDrawTheirStrokes) {
  struct Case {
    const char* what;
    Bytes spec;
    std::vector<std::vector<OdGePoint2d>> strokes;  // expected exactly
    // Where the pen stands when the shape ends, drawn or not. For L that is x = 4, one more than
    // its ink, due to the last pen-up step.
    OdGeVector2d advance;
  };
  // A vector byte holds the length in its high half and one of 16 directions in its low half, 0
  // being right, 4 up and C down. L goes up 4 with the pen raised, draws 0x4C down to (0,0) and
  // 0x30 right to (3,0), then moves 1 without drawing. In odd directions the length counts along
  // the longer axis, so 0x21 ends at (2,1).
  const Case cases[] = {
      {"vectors, pen up and down", kLetterL, {{{0, 4}, {0, 0}, {3, 0}}}, {4, 0}},
      {"scale up by 2", {0x04, 0x02, 0x14, 0x00}, {{{0, 0}, {0, 2}}}, {0, 2}},
      {"scale down by 2", {0x03, 0x02, 0x40, 0x00}, {{{0, 0}, {2, 0}}}, {2, 0}},
      {"half-step direction", {0x21, 0x00}, {{{0, 0}, {2, 1}}}, {2, 1}},
      {"x-y displacement, signed", {0x08, 0x03, 0xFE, 0x00}, {{{0, 0}, {3, -2}}}, {3, -2}},
      {"displacements up to (0,0)", {0x09, 1, 1, 2, 0, 0, 0, 0x00}, {{{0, 0}, {1, 1}, {3, 1}}}, {3, 1}},
      {"push and pop", {0x05, 0x14, 0x06, 0x10, 0x00}, {{{0, 0}, {0, 1}}, {{0, 0}, {1, 0}}}, {1, 0}},
      {"vertical-only command skipped", {0x0E, 0x44, 0x10, 0x00}, {{{0, 0}, {1, 0}}}, {1, 0}},
      {"vertical-only subshape skipped", {0x0E, 0x07, 'L', 0x10, 0x00}, {{{0, 0}, {1, 0}}}, {1, 0}},
  };
  for (const auto& c : cases) {
    // L is put in beside the shape under test so that a subshape call to it can be resolved.
    auto font = OdGiShxFont::parse(shapesFile({kFontInfo, {'L', kLetterL}, {'T', c.spec}}));
    ASSERT_TRUE(font) << c.what;
    const auto* g = font->glyph('T');
    ASSERT_TRUE(g) << c.what;
    ASSERT_EQ(g->strokes.size(), c.strokes.size()) << c.what;
    for (size_t i = 0; i < c.strokes.size(); ++i) {
      ASSERT_EQ(g->strokes[i].size(), c.strokes[i].size()) << c.what << " stroke " << i;
      for (size_t k = 0; k < c.strokes[i].size(); ++k)
        EXPECT_TRUE(near(g->strokes[i][k], c.strokes[i][k].x, c.strokes[i][k].y)) << c.what << " point " << k;
    }
    EXPECT_NEAR(g->advance.x, c.advance.x, 1e-9) << c.what;
    EXPECT_NEAR(g->advance.y, c.advance.y, 1e-9) << c.what;
  }
}

TEST(GiShxFont, ArcsAndSubshapes) {
  auto font = OdGiShxFont::parse(shapesFile({kFontInfo,
                                             {'L', kLetterL},
                                             {'M', {0x07, 'L', 0x10, 0x00}},                    // L, then a step with the pen still up
                                             {'o', {0x02, 0x20, 0x01, 0x0A, 0x02, 0x40, 0x02, 0x40, 0x00}},  // full circle r=2 from 180 degrees
                                             {'b', {0x0C, 4, 0, 127, 0x00}},                     // half circle to (4,0), counter-clockwise
                                             {'q', {0x0B, 0, 0, 0, 2, 0x02, 0x00}}}));           // two octants from 0 degrees, r=2
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->isFont());
  EXPECT_EQ(font->above(), 4);
  const auto* m = font->glyph('M');
  ASSERT_TRUE(m);
  // The step after the subshape adds no stroke, and the advance of L (4) plus that step gives 5.
  ASSERT_EQ(m->strokes.size(), 1u);
  EXPECT_TRUE(near(m->strokes[0].front(), 0, 4));
  EXPECT_NEAR(m->advance.x, 5, 1e-9);  // the subshape's own pen-up state carries over

  // The pen moves to (2,0) and starts the circle at octant 4, its leftmost point, so the centre is
  // at (4,0). An octant count of 0 stands for all eight. A pen-up step of 4 from (2,0) then gives
  // the advance of 6.
  const auto* o = font->glyph('o');
  ASSERT_TRUE(o);
  ASSERT_EQ(o->strokes.size(), 1u);
  for (const auto& p : o->strokes[0]) EXPECT_NEAR(p.distanceTo(OdGePoint2d(4, 0)), 2, 1e-9);
  EXPECT_TRUE(near(o->strokes[0].front(), 2, 0));
  EXPECT_TRUE(near(o->strokes[0].back(), 2, 0, 1e-9));
  // The radius check alone would also pass for a square with its corners on the circle, so a least
  // number of points is asked for.
  EXPECT_GE(o->strokes[0].size(), 16u);
  EXPECT_NEAR(o->advance.x, 6, 1e-9);

  const auto* b = font->glyph('b');
  ASSERT_TRUE(b);
  double minY = 0;
  for (const auto& p : b->strokes[0]) { minY = std::min(minY, p.y); EXPECT_NEAR(p.distanceTo(OdGePoint2d(2, 0)), 2, 1e-6); }
  // The half circle from (0,0) to (4,0) has centre (2,0) and radius 2, and running
  // counter-clockwise it passes below its chord. The loose tolerance allows for a lowest sample
  // that is not exactly at the bottom.
  EXPECT_NEAR(minY, -2, 0.05);
  EXPECT_TRUE(near(b->strokes[0].back(), 4, 0));

  const auto* q = font->glyph('q');
  ASSERT_TRUE(q);
  EXPECT_TRUE(near(q->strokes[0].back(), -2, 2, 1e-9));  // centre (-2,0): a quarter turn ends straight above it
}

TEST(GiShxFont, VerticalTextRunsTheCommandsMarkedForIt) {
  // The 2 in the modes place marks a font that can run both ways; kFontInfo has 0 there.
  auto font = OdGiShxFont::parse(shapesFile({{0, {4, 0, 2, 0}}, {'V', {0x0E, 0x4C, 0x10, 0x00}}}));
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->hasVertical());
  const auto* h = font->glyph('V');
  // h is still read after this call, so fetching the vertical form must not replace or invalidate
  // the horizontal one of the same code.
  const auto* v = font->glyph('V', true);
  ASSERT_TRUE(h && v);
  ASSERT_EQ(h->strokes.size(), 1u);
  EXPECT_EQ(h->strokes[0].size(), 2u);
  EXPECT_NEAR(h->advance.y, 0, 1e-12);
  ASSERT_EQ(v->strokes.size(), 1u);
  EXPECT_EQ(v->strokes[0].size(), 3u);
  EXPECT_NEAR(v->advance.y, -4, 1e-12);
}

TEST(GiShxFont, CharactersMapToShapeCodes) {
  // 8-bit font: the character itself, the drawing's code page, and the sign shapes 127-129
  auto eight = OdGiShxFont::parse(shapesFile({kFontInfo, {'A', {0x10, 0x00}}, {127, {0x10, 0x00}}, {0xC4, {0x10, 0x00}}}));
  ASSERT_TRUE(eight);
  EXPECT_EQ(eight->codeOf(L'A'), uint32_t('A'));
  EXPECT_EQ(eight->codeOf(L'\x00B0'), 127u);           // degree sign
  EXPECT_EQ(eight->codeOf(L'\x0414', 1251), 0xC4u);    // Cyrillic De in Windows-1251
  // Windows-1252 has no such letter, so no code can be formed. The result 0 means no shape, which
  // cannot be confused with a character because shape 0 holds the font's own data.
  EXPECT_EQ(eight->codeOf(L'\x0414', 1252), 0u);
  EXPECT_EQ(eight->codeOf(L'B'), 0u);

  auto uni = OdGiShxFont::parse(unifontFile({{0x263A, {0x14, 0x00}}, {'A', {0x10, 0x00}}}));
  ASSERT_TRUE(uni);
  EXPECT_EQ(uni->kind(), OdGiShxFont::kUnifont);
  EXPECT_EQ(uni->above(), 10);
  // Shapes in this kind are numbered by Unicode value, so no code page is needed to find them.
  EXPECT_EQ(uni->codeOf(L'\x263A'), 0x263Au);
  EXPECT_EQ(uni->codeOf(L'A'), uint32_t('A'));
  EXPECT_EQ(uni->codeOf(L'B'), 0u);
  ASSERT_TRUE(uni->glyph(0x263A));
  EXPECT_EQ(uni->glyph(0x263A)->strokes.size(), 1u);

  // a big font of Shift-JIS codes: 0x889F is U+4E9C
  auto big = OdGiShxFont::parse(bigfontFile({{0, {8, 0, 0, 8, 0}}, {0x889F, {0x10, 0x00}}}, 0x81, 0x9F));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->kind(), OdGiShxFont::kBigFont);
  // The file was built with the lead byte range 0x81 to 0x9F: 0x88 lies inside it, 0x41 does not.
  EXPECT_TRUE(big->isLeadByte(0x88));
  EXPECT_FALSE(big->isLeadByte(0x41));
  // Code page 932 turns the character into the bytes 88 9F, which are joined with the lead byte on
  // top to make the shape code.
  EXPECT_EQ(big->codeOf(L'\x4E9C', 932), 0x889Fu);
  ASSERT_TRUE(big->glyph(0x889F));
  EXPECT_TRUE(near(big->glyph(0x889F)->strokes[0].back(), 1, 0));
}

TEST(GiShxFont, DamagedFilesFailCleanly) {
  const Bytes goods[] = {
      tinyFont(),
      unifontFile({{0x263A, {0x14, 0x07, 0x00, 'A', 0x00}}, {'A', {0x0A, 0x02, 0x40, 0x00}}}),
      bigfontFile({{0, {8, 0, 0, 8, 0}}, {0x889F, {0x07, 0x00, 0x88, 0x9F, 1, 1, 4, 4, 0x0C, 4, 0, 127, 0x00}}}, 0x81, 0x9F),
  };
  for (const Bytes& good : goods) {
    // every truncation either fails or yields the shapes that are whole
    for (size_t n = 0; n < good.size(); ++n) {
      // The prefix is copied, so the parser gets a buffer of exactly n bytes and not a view with
      // the rest of the file still behind it.
      auto f = OdGiShxFont::parse(Bytes(good.begin(), good.begin() + long(n)));
      // A font that still parses has its glyphs requested as well, so the cut is tested against
      // the shape commands and not just against the index.
      if (f)
        for (uint32_t c : f->codes()) (void)f->glyph(c);
    }
    // flipped bytes anywhere never crash or hang
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
      Bytes b = good;
      for (int k = 0; k < 4; ++k) {
        // Unsigned overflow wraps by definition, and the fixed seed gives the same damage in each
        // run.
        seed = seed * 1103515245u + 12345u;
        // The position leaves out the lowest 8 bits, which vary least in this generator, and the
        // new value is the top byte. Two of the four changes may hit the same place.
        b[(seed >> 8) % b.size()] = uint8_t(seed >> 24);
      }
      auto f = OdGiShxFont::parse(b);
      // Both directions are requested because commands behind 0x0E run in the vertical one alone.
      if (f)
        for (uint32_t c : f->codes()) { (void)f->glyph(c); (void)f->glyph(c, true); }
    }
  }
  struct Case { const char* what; Bytes bytes; };
  // The header claims 0xFFFF shapes, whose index would take 4 * 65535 = 262140 bytes, yet nothing
  // follows it. The count has to be checked against the bytes at hand.
  Bytes lyingIndex = signature("shapes");
  put16(lyingIndex, 1); put16(lyingIndex, 0xFFFF); put16(lyingIndex, 0xFFFF);
  const Case bad[] = {
      {"empty", {}},
      {"no signature", Bytes(40, 'x')},
      {"index larger than the file", lyingIndex},
      {"signature only", signature("shapes")},
      {"unknown kind", signature("pictures")},
  };
  // A refusal must come with a reason, so an empty message fails the test as well.
  for (const auto& c : bad) {
    std::string why;
    EXPECT_FALSE(OdGiShxFont::parse(c.bytes, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // a shape calling itself and a stack pushed without end stop at their limits
  Bytes pushes(200, 0x05);
  // One step to the right follows the 200 pushes. It must still be drawn, since reaching the stack
  // limit does not end the shape.
  pushes.push_back(0x10);
  pushes.push_back(0x00);
  auto f = OdGiShxFont::parse(shapesFile({kFontInfo, {'Z', {0x07, 'Z', 0x10, 0x00}}, {'P', pushes}}));
  ASSERT_TRUE(f);
  const auto* z = f->glyph('Z');
  ASSERT_TRUE(z);
  // Each running level of Z adds its step of 1 after its inner call returns. The outer shape and
  // kMaxSubshapeDepth nested ones do so, and the call refused at the limit adds nothing.
  EXPECT_NEAR(z->advance.x, OdGiShxFont::kMaxSubshapeDepth + 1, 1e-9);
  ASSERT_TRUE(f->glyph('P'));
  EXPECT_EQ(f->glyph('P')->strokes.size(), 1u);
}

TEST(GiShxFont, CorpusLinetypeShapesLoad) {
  std::string path = gstest::corpusDir() + "/shx/ltypeshp.shx";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "corpus absent";
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = OdGiShxFont::parse(bytes);
  ASSERT_TRUE(font);
  // A file of linetype shapes has no shape 0 with font data, which is how it differs from a font
  // here.
  EXPECT_FALSE(font->isFont());
  EXPECT_EQ(font->shapeCount(), 5u);
  // TRACK1: a tick one unit up and one down through the origin
  const auto* track = font->glyph(130);
  ASSERT_TRUE(track);
  // Two strokes, because the tick returns to the origin between its upper and lower halves and
  // does not run through in one line.
  ASSERT_EQ(track->strokes.size(), 2u);
  EXPECT_TRUE(near(track->strokes[0].back(), 0, 1));
  EXPECT_TRUE(near(track->strokes[1].back(), 0, -1));
  // CIRC1: a circle of radius 1
  const auto* circ = font->glyph(133);
  ASSERT_TRUE(circ);
  ASSERT_EQ(circ->strokes.size(), 1u);
  OdGePoint2d c(1, 0);  // started at 180 degrees from the origin
  for (const auto& p : circ->strokes[0]) EXPECT_NEAR(p.distanceTo(c), 1, 1e-9);
  for (uint32_t code : font->codes()) {
    ASSERT_TRUE(font->glyph(code)) << code;
    EXPECT_FALSE(font->glyph(code)->strokes.empty()) << code;
  }
}

// --- shape-font text in the vectoriser

OdDbObjectId addStyle(OdDbDatabase& db, const OdString& name, const OdString& file, bool shapeFile = false) {
  auto st = odMake<OdDbTextStyleTableRecord>();
  st->name = name;
  st->fileName = file;
  // Flag 1 marks a style entry that stands for a shape file and not for a text font.
  if (shapeFile) st->flags = 1;
  OdDbObjectId id = db.addObject(st);
  // The database must own the record first, as that gives the id which the table then files under
  // the name. The same id is what a text entity takes as its style.
  db.table(db.getTextStyleTableId())->add(id, name);
  return id;
}

OdGiDisplayList vectorize(const OdDbDatabasePtr& db) {
  // Declared before the vectoriser that writes to it, so it is also destroyed after it.
  OdGiDisplayList list;
  OdGiVectorizer v(*db, list);
  v.vectorizeBlock(db->getModelSpaceId());
  return list;
}

TEST(GiShxText, ShapeFontTextBecomesStrokesAndMissingFontFallsBackToDeviceText) {
  // The style refers to the font by this full path, so the file has to remain until the drawing
  // has been vectorised; it is removed at the end of the test.
  std::string fontPath = writeTemp("quillon_tiny_font.shx", tinyFont());
  auto db = OdDbDatabase::createWithDefaults();
  OdDbObjectId shx = addStyle(*db, L"TINY", OdString::fromUtf8(fontPath));
  OdDbObjectId missing = addStyle(*db, L"GONE", L"no_such_font_for_quillon.shx");
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  auto t1 = odMake<OdDbText>();
  t1->text = L"LL";
  t1->height = 8;
  t1->position = OdGePoint3d(10, 20, 0);
  t1->textStyle = shx;
  OdDbObjectId id1 = ms->appendOdDbEntity(t1);
  auto t2 = odMake<OdDbText>();
  t2->text = L"LL";
  t2->height = 8;
  t2->position = OdGePoint3d(100, 20, 0);
  t2->textStyle = missing;
  OdDbObjectId id2 = ms->appendOdDbEntity(t2);

  auto list = vectorize(db);
  // The missing font is not counted as a failure, since its text is still drawn, though in another
  // way.
  ASSERT_EQ(list.failures, 0u);
  auto p1 = list.primitivesOf(id1);
  ASSERT_EQ(p1.size(), 2u);  // one stroke per L
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(p1[i]->kind, OdGiPrimitive::kPolyline);
    ASSERT_EQ(p1[i]->numPoints, 3u);
    // font height 4 -> scale 2; the second L starts one advance (4 units, 8 drawing units) later
    double x0 = 10 + 8.0 * double(i);
    // The points of all primitives share one array, and a primitive finds its own from this index
    // on.
    const uint32_t f = p1[i]->firstPoint;
    const OdGePoint3d q[3] = {list.points[f], list.points[f + 1], list.points[f + 2]};
    // The top of L is 4 font units up, or 8 at scale 2, above the baseline at 20: y = 28.
    EXPECT_NEAR(q[0].x, x0, 1e-9); EXPECT_NEAR(q[0].y, 28, 1e-9);
    EXPECT_NEAR(q[1].x, x0, 1e-9); EXPECT_NEAR(q[1].y, 20, 1e-9);
    // The foot is 3 font units long, 6 when scaled. The closing pen-up step shows in the next
    // letter's start and not here.
    EXPECT_NEAR(q[2].x, x0 + 6, 1e-9); EXPECT_NEAR(q[2].y, 20, 1e-9);
  }
  auto p2 = list.primitivesOf(id2);
  ASSERT_EQ(p2.size(), 1u);
  EXPECT_EQ(p2[0]->kind, OdGiPrimitive::kText);
  EXPECT_EQ(list.text(p2[0]->text()).text, L"LL");
  std::remove(fontPath.c_str());
}

TEST(GiShxText, AlignedShapeFontTextUsesItsRealWidth) {
  std::string fontPath = writeTemp("quillon_tiny_font_align.shx", tinyFont());
  auto db = OdDbDatabase::createWithDefaults();
  OdDbObjectId shx = addStyle(*db, L"TINY", OdString::fromUtf8(fontPath));
  auto ms = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  auto t = odMake<OdDbText>();
  t->text = L"L";
  t->height = 4;  // scale 1: width 4
  t->horzMode = OdDb::kTextRight;
  t->alignmentPoint = OdGePoint3d(50, 0, 0);
  t->textStyle = shx;
  OdDbObjectId id = ms->appendOdDbEntity(t);
  // an underlined pair: the line runs under both advances
  auto u = odMake<OdDbText>();
  u->text = L"%%uLL%%u";
  u->height = 4;
  u->position = OdGePoint3d(0, 10, 0);
  u->textStyle = shx;
  OdDbObjectId uid = ms->appendOdDbEntity(u);
  auto list = vectorize(db);
  auto p = list.primitivesOf(id);
  ASSERT_EQ(p.size(), 1u);
  // The L starts at 50 - 4 = 46. Aligning by the ink, which is 3 wide, would put it at 47.
  EXPECT_NEAR(list.points[p[0]->firstPoint].x, 46, 1e-9);  // right end of the advance on the alignment point
  auto up = list.primitivesOf(uid);
  // One stroke for each L and then the underline, which comes last. The %%u codes switch it on and
  // off and are not drawn as characters.
  ASSERT_EQ(up.size(), 3u);
  ASSERT_EQ(up[2]->numPoints, 2u);
  const OdGePoint3d line[2] = {list.points[up[2]->firstPoint], list.points[up[2]->firstPoint + 1]};
  EXPECT_NEAR(line[0].x, 0, 1e-9);
  // Two advances of 4 make 8, so the line also covers the empty step after the last letter, whose
  // ink ends at 7.
  EXPECT_NEAR(line[1].x, 8, 1e-9);
  // The baseline is at y = 10, and the underline has to lie beneath it.
  EXPECT_LT(line[0].y, 10);
  std::remove(fontPath.c_str());
}

}  // namespace
