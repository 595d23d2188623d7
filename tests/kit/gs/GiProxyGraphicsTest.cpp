// Entities of kinds only their own program knows are drawn from the graphics saved with them.
#include "GsTestSupport.h"
#include "kit/dwg/DwgReader.h"
#include "kit/gs/GiVectorizer.h"
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Proxy graphics as programs save them: a header (total size, chunk count), then sized chunks.
class Graphics {
public:
  Graphics& chunk(uint32_t type, const std::string& body) {
    put(m_chunks, uint32_t(body.size() + 8));
    put(m_chunks, type);
    m_chunks += body;
    ++m_count;
    return *this;
  }
  std::string bytes() const {
    std::string out;
    put(out, uint32_t(m_chunks.size() + 8));
    put(out, m_count);
    return out + m_chunks;
  }
  template <class T> static void put(std::string& s, T v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); }
  static std::string rl(uint32_t v) { std::string s; put(s, v); return s; }
  static std::string pts(std::initializer_list<OdGePoint3d> ps) {
    std::string s;
    for (const auto& p : ps) { put(s, p.x); put(s, p.y); put(s, p.z); }
    return s;
  }
  static std::string rd(double v) { std::string s; put(s, v); return s; }

private:
  std::string m_chunks;
  uint32_t m_count = 0;
};

struct Drawing {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  OdDbObjectId layer(const wchar_t* name, int color) { return gstest::addLayer(db, name, color); }
  // Its index in the layer table, as the graphics name layers.
  uint32_t indexOf(OdDbObjectId layer) {
    const auto& ids = db->table(db->getLayerTableId())->recordIds();
    return uint32_t(std::find(ids.begin(), ids.end(), layer) - ids.begin());
  }
  OdDbObjectId proxy(const std::string& graphics, OdDbObjectId layer, int color) {
    auto e = odMake<OdDbOpaqueEntity>("AEC_WALL");
    e->proxyGraphicsForWrite() = graphics;
    e->setLayer(layer);
    e->setColorIndex(color);
    return db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(e);
  }
};

OdGiDisplayList vectorize(const OdDbDatabasePtr& db) {
  OdGiDisplayList list;
  OdGiVectorizer v(*db, list);
  v.vectorizeBlock(db->getModelSpaceId());
  return list;
}

enum : uint32_t { kCircle = 2, kPolyline = 6, kPolygon = 7, kColor = 14, kLayer = 16, kFill = 20, kPush = 29, kPop = 31, kUnicodeText = 36 };

TEST(GiProxyGraphics, PrimitivesTakeTheTraitsAndTransformsBeforeThem) {
  Drawing d;
  OdDbObjectId walls = d.layer(L"WALLS", 5), own = d.layer(L"OWN", 2);
  std::string shift;
  const double translate[16] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (double v : translate) shift += Graphics::rd(v);
  Graphics g;
  g.chunk(kPolyline, Graphics::rl(2) + Graphics::pts({{0, 0, 0}, {10, 0, 0}}))  // the entity's colour and layer
      .chunk(kColor, Graphics::rl(3))
      .chunk(kCircle, Graphics::pts({{5, 5, 0}}) + Graphics::rd(2) + Graphics::pts({{0, 0, 1}}))
      .chunk(kLayer, Graphics::rl(d.indexOf(walls)))
      .chunk(kColor, Graphics::rl(256))  // by layer: the new layer's
      .chunk(kPush, shift)
      .chunk(kPolyline, Graphics::rl(2) + Graphics::pts({{0, 20, 0}, {10, 20, 0}}))
      .chunk(kPop, "")
      .chunk(99, "unknown chunk")  // skipped by its size
      .chunk(kFill, Graphics::rl(1))
      .chunk(kPolygon, Graphics::rl(3) + Graphics::pts({{0, 30, 0}, {10, 30, 0}, {5, 35, 0}}));
  OdDbObjectId id = d.proxy(g.bytes(), own, 1);
  auto list = vectorize(d.db);
  auto prims = list.primitivesOf(id);
  ASSERT_EQ(prims.size(), 4u);
  EXPECT_EQ(list.styleOf(*prims[0]).color, OdGiColor::index(1));
  EXPECT_EQ(list.layerOf(list.styleOf(*prims[0]).layer), own.stub());
  EXPECT_EQ(list.points[prims[0]->firstPoint + 1], OdGePoint3d(10, 0, 0));
  EXPECT_EQ(list.styleOf(*prims[1]).color, OdGiColor::index(3));
  EXPECT_EQ(prims[1]->numArcs(), 1u);
  EXPECT_EQ(list.styleOf(*prims[2]).color, OdGiColor::index(5));
  EXPECT_EQ(list.layerOf(list.styleOf(*prims[2]).layer), walls.stub());
  EXPECT_EQ(list.points[prims[2]->firstPoint], OdGePoint3d(100, 20, 0));
  EXPECT_EQ(prims[3]->kind, OdGiPrimitive::kPolygon);
  EXPECT_EQ(list.points[prims[3]->firstPoint], OdGePoint3d(0, 30, 0));
  // the entity's extents are those of its graphics
  EXPECT_NEAR(list.extents.maxPoint().x, 110, 1e-9);
}

TEST(GiProxyGraphics, TextsInsideBlocksAndKnownKindsDrawnOnce) {
  Drawing d;
  std::string text = Graphics::pts({{1, 2, 0}, {0, 0, 1}, {1, 0, 0}}) + Graphics::rd(2.5) + Graphics::rd(1) + Graphics::rd(0);
  for (wchar_t c : std::wstring(L"D1\0", 3)) Graphics::put(text, uint16_t(c));
  text += std::string(2, '\0');  // to four bytes
  Graphics g;
  g.chunk(kUnicodeText, text);
  // inside a block inserted at (100, 100)
  auto block = odMake<OdDbBlockTableRecord>();
  block->name = L"B";
  OdDbObjectId blockId = d.db->addObject(block);
  d.db->table(d.db->getBlockTableId())->add(blockId, L"B");
  auto e = odMake<OdDbOpaqueEntity>("TCH_OPENING");
  e->proxyGraphicsForWrite() = g.bytes();
  block->appendOdDbEntity(e);
  auto ref = odMake<OdDbBlockReference>();
  ref->blockRecord = blockId;
  ref->position = OdGePoint3d(100, 100, 0);
  d.db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(ref);
  // A kind drawn from its own data ignores the graphics saved with it.
  auto line = odMake<OdDbLine>();
  line->end = OdGePoint3d(1, 0, 0);
  line->proxyGraphicsForWrite() = Graphics().chunk(kPolyline, Graphics::rl(2) + Graphics::pts({{0, 0, 0}, {0, 9, 0}})).bytes();
  OdDbObjectId lineId = d.db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(line);
  auto list = vectorize(d.db);
  EXPECT_EQ(list.primitivesOf(lineId).size(), 1u);
  bool found = false;
  for (size_t i = 0; i < list.texts.size(); ++i)
    if (const OdGiTextRun t = list.text(i); t.text == L"D1") {
      found = true;
      EXPECT_EQ(t.origin, OdGePoint3d(101, 102, 0));
      EXPECT_NEAR(t.yDir.length(), 2.5, 1e-9);
    }
  // without the shape font the text goes to the device; with it, it becomes strokes from (101, 102)
  if (!found) {
    bool stroked = false;
    for (const auto& p : list.primitives)
      stroked |= p.kind == OdGiPrimitive::kPolyline && list.points[p.firstPoint].distanceTo(OdGePoint3d(102, 103, 0)) < 2;
    EXPECT_TRUE(stroked);
  }
}

TEST(GiProxyGraphics, DamagedGraphicsDrawWhatPrecedesTheDamage) {
  const std::string good = Graphics::rl(2) + Graphics::pts({{0, 0, 0}, {10, 0, 0}});
  struct Case { const char* what; std::string tail; };
  std::string past;
  Graphics::put(past, uint32_t(1000));  // a chunk larger than what is left
  Graphics::put(past, uint32_t(kPolyline));
  std::string tiny;
  Graphics::put(tiny, uint32_t(4));  // smaller than its own header
  Graphics::put(tiny, uint32_t(kPolyline));
  const Case cases[] = {
      {"chunk past the end", past},
      {"chunk smaller than its header", tiny},
      {"count beyond the chunk", Graphics().chunk(kPolyline, Graphics::rl(0x7FFFFFFF) + Graphics::pts({{1, 1, 1}})).bytes().substr(8)},
      {"mesh of huge rows", Graphics().chunk(8, Graphics::rl(0x10000) + Graphics::rl(0x10000)).bytes().substr(8)},
      {"shell of huge counts", Graphics().chunk(9, Graphics::rl(1) + Graphics::pts({{0, 0, 0}}) + Graphics::rl(0xFFFFFFF0)).bytes().substr(8)},
      {"text without its string end", Graphics().chunk(kUnicodeText, Graphics::pts({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}) + Graphics::rd(1) + Graphics::rd(1) + Graphics::rd(0) + "A").bytes().substr(8)},
      {"truncated transform", Graphics().chunk(kPush, Graphics::rd(1)).bytes().substr(8)},
  };
  for (const auto& c : cases) {
    Drawing d;
    std::string bytes = Graphics().chunk(kPolyline, good).bytes() + c.tail;
    OdDbObjectId id = d.proxy(bytes, d.db->getLayerZeroId(), 1);
    auto list = vectorize(d.db);
    EXPECT_EQ(list.failures, 0u) << c.what;
    auto prims = list.primitivesOf(id);
    ASSERT_GE(prims.size(), 1u) << c.what;
    EXPECT_EQ(list.points[prims[0]->firstPoint + 1], OdGePoint3d(10, 0, 0)) << c.what;
  }
}

// Bit-coded fields, most significant bit first, as a drawing file stores an entity's data.
class Bits {
public:
  Bits& bits(uint64_t v, unsigned n) {
    for (unsigned i = n; i-- > 0; ++m_n) {
      if (m_n % 8 == 0) m_bytes += '\0';
      if ((v >> i) & 1) m_bytes.back() = char(uint8_t(m_bytes.back()) | (0x80 >> (m_n % 8)));
    }
    return *this;
  }
  Bits& raw(uint64_t v, unsigned bytes) { for (unsigned i = 0; i < bytes; ++i) bits((v >> (8 * i)) & 0xFF, 8); return *this; }
  Bits& rd(double d) { uint64_t v; std::memcpy(&v, &d, 8); return raw(v, 8); }
  Bits& small(unsigned v) { return bits(1, 2).bits(v, 8); }  // a BS or BL of one byte
  Bits& bd(double d) { return d == 0 ? bits(2, 2) : bits(0, 2).rd(d); }
  const std::string& bytes() const { return m_bytes; }

private:
  std::string m_bytes;
  size_t m_n = 0;
};

// A lightweight polyline chunk: byte count, the bit-coded fields, three bytes more, padded to four.
std::string lwPolylineChunk(const Bits& b) {
  std::string body = Graphics::rl(uint32_t(b.bytes().size())) + b.bytes() + std::string(3, '\0');
  body.resize((body.size() + 3) & ~size_t(3), '\0');
  return body;
}

TEST(GiProxyGraphics, LightweightPolylinesKeepTheirBulgesAndWidths) {
  enum : uint32_t { kLwPolyline = 33 };
  // flags 16 (bulges): (0,0) then (10,0), the second as a full double; a half circle, then none
  Bits arc;
  arc.small(16).small(2).small(2).rd(0).rd(0).bits(3, 2).rd(10).bits(3, 2).rd(0).bd(1).bd(0);
  // flags 32 (widths): a segment two wide from (100,20); the second x differs from the first in its third
  // and fourth highest bytes (0xFFFF: four less a little more), the low four bytes given too; its y the same
  Bits wide;
  wide.small(32).small(2).small(2).rd(100).rd(20).bits(2, 2).raw(0xFFFF, 2).raw(0, 4).bits(0, 2);
  wide.bd(2).bd(2).bd(2).bd(2);
  Graphics g;
  g.chunk(kLwPolyline, lwPolylineChunk(arc)).chunk(kLwPolyline, lwPolylineChunk(wide));
  // a count beyond the bits at hand draws nothing, and what follows still draws
  Bits huge;
  huge.small(0).bits(0, 2).raw(0x7FFFFFFF, 4).rd(0).rd(0);
  g.chunk(kLwPolyline, lwPolylineChunk(huge)).chunk(kPolyline, Graphics::rl(2) + Graphics::pts({{0, 40, 0}, {10, 40, 0}}));
  Drawing d;
  OdDbObjectId id = d.proxy(g.bytes(), d.db->getLayerZeroId(), 1);
  auto list = vectorize(d.db);
  auto prims = list.primitivesOf(id);
  ASSERT_EQ(prims.size(), 3u);
  EXPECT_EQ(prims[0]->numArcs(), 1u);
  EXPECT_EQ(list.points[prims[0]->firstPoint + 1], OdGePoint3d(10, 0, 0));
  EXPECT_EQ(prims[1]->kind, OdGiPrimitive::kPolygon);  // two units wide
  EXPECT_NEAR(list.extents.maxPoint().x, 100 + 64.0 * 0xFFFF / (1 << 20), 1e-9);
  EXPECT_EQ(list.points[prims[2]->firstPoint], OdGePoint3d(0, 40, 0));
  // the half circle reaches five below its chord; the wide segment one above its line
  EXPECT_NEAR(list.extents.minPoint().y, -5, 1e-6);
  EXPECT_NEAR(list.extents.maxPoint().y, 40, 1e-9);
  bool wideTop = false;
  for (uint32_t i = 0; i < prims[1]->numPoints; ++i) wideTop |= std::fabs(list.points[prims[1]->firstPoint + i].y - 21) < 1e-9;
  EXPECT_TRUE(wideTop);
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) { out += digits[c >> 4]; out += digits[c & 15]; }
  return out;
}

// A DXF proxy entity keeps its graphics (sized by 92) apart from its own data (sized by 93).
TEST(GiProxyGraphics, DxfProxyEntityGraphicsAreDrawnNotItsData) {
  const std::string graphics = Graphics().chunk(kPolyline, Graphics::rl(2) + Graphics::pts({{0, 0, 0}, {10, 5, 0}})).bytes();
  const std::string data = Graphics().chunk(kPolyline, Graphics::rl(2) + Graphics::pts({{0, 0, 0}, {0, 99, 0}})).bytes();
  std::string text;
  for (const char* line : {"0", "SECTION", "2", "ENTITIES", "0", "ACAD_PROXY_ENTITY", "5", "2A", "100", "AcDbEntity", "8", "0",
                           "100", "AcDbProxyEntity", "90", "498", "91", "500", "92"})
    text += std::string(line) + "\n";
  text += std::to_string(graphics.size()) + "\n310\n" + hex(graphics.substr(0, 20)) + "\n310\n" + hex(graphics.substr(20)) + "\n";
  text += "93\n" + std::to_string(data.size() * 8) + "\n310\n" + hex(data) + "\n0\nENDSEC\n0\nEOF\n";
  static OdDbHostAppServices services;
  auto db = services.readBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size(), L"proxy.dxf");
  ASSERT_TRUE(db);
  auto list = vectorize(db);
  ASSERT_EQ(list.primitives.size(), 1u);
  EXPECT_EQ(list.points[list.primitives[0].firstPoint + 1], OdGePoint3d(10, 5, 0));
}

TEST(GiProxyGraphics, CorpusEntitiesOfForeignKindsAreDrawn) {
  odRegisterDwgReader();
  // a helix, architectural walls, doors and windows, and a Chinese plan's walls, stairs and dimensions
  for (const char* name : {"dwg/2018/Helix.dwg", "acadsharp/aec_objects/AecObjects.dwg", "dwg/2013/gh109_1.dwg"}) {
    const std::string path = gstest::corpusDir() + "/" + name;
    if (!std::ifstream(path).good()) GTEST_SKIP() << "corpus drawing absent";
    auto db = gstest::read(path);
    ASSERT_TRUE(db) << name;
    auto list = vectorize(db);
    int foreign = 0;
    for (const auto& id : db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities()) {
      auto e = id.openAs<OdDbOpaqueEntity>();
      if (!e || e->proxyGraphics().size() <= 8) continue;
      ++foreign;
      EXPECT_FALSE(list.primitivesOf(id).empty()) << name << " " << e->dxfName();
    }
    EXPECT_GT(foreign, 0) << name;
  }
}

}  // namespace
