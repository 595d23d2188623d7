// W3D streams made here: segments with matrices, includes, curves and shells into model space, plain
// and compressed alike; damaged and hostile streams end cleanly with what was read.
#include "DwfTestSupport.h"
#include "kit/AuditInfo.h"
#include "kit/OdError.h"
#include "kit/db/Db.h"
#include "kit/dwf/Inflate.h"
#include "kit/dwf/W3dReader.h"
#include <cmath>
#include <cstring>
#include <set>
#include <gtest/gtest.h>

using dwftest::Bytes;

namespace {

class Stream {
public:
  Stream& op(char c) { b.push_back(uint8_t(c)); return *this; }
  Stream& u8(uint8_t v) { b.push_back(v); return *this; }
  Stream& u16(uint16_t v) { u8(uint8_t(v)); return u8(uint8_t(v >> 8)); }
  Stream& u32(uint32_t v) { u16(uint16_t(v)); return u16(uint16_t(v >> 16)); }
  Stream& f(float x) { uint32_t u; std::memcpy(&u, &x, 4); return u32(u); }
  Stream& pt(float x, float y, float z) { return f(x).f(y).f(z); }
  Stream& str(const std::string& s) { u8(uint8_t(s.size())); b.insert(b.end(), s.begin(), s.end()); return *this; }
  Bytes b;
};

const std::string kHeader = ";; HSF V10.00 \n";

// A part in a segment moved 10 along x: a polyline, a quad shell and an included library line.
Stream body() {
  Stream s;
  s.op('(').str("part");
  s.op('%').pt(1, 0, 0).pt(0, 1, 0).pt(0, 0, 1).pt(10, 0, 0);
  s.op('L').u32(3).pt(0, 0, 0).pt(1, 0, 0).pt(1, 1, 0);
  s.op('S').u8(0x10).u8(0).u32(4).pt(0, 0, 1).pt(1, 0, 1).pt(1, 1, 1).pt(0, 1, 1);
  s.u8(1).u32(5).u8(8).u8(4).u8(0).u8(1).u8(2).u8(3);
  s.op('<').str("?Include Library/bolt");
  s.op(')');
  s.op('(').str("?Include Library/bolt").op('l').pt(0, 0, 5).pt(0, 0, 6).op(')');
  s.u8(0);
  return s;
}

Bytes plainStream(const Stream& s) {
  Bytes out = dwftest::bytesOf(kHeader);
  out.insert(out.end(), s.b.begin(), s.b.end());
  return out;
}

Bytes compressedStream(const Stream& s) {
  Bytes out = dwftest::bytesOf(kHeader + std::string("I\x06\x1a\x00\x00;W3D V01.00\nZ", 18));
  Bytes raw = dwftest::deflateStored(s.b);
  out.push_back(0x78);
  out.push_back(0x01);
  out.insert(out.end(), raw.begin(), raw.end());
  uint32_t a = odAdler32(s.b.data(), s.b.size());
  for (int k = 3; k >= 0; --k) out.push_back(uint8_t(a >> (8 * k)));
  return out;
}

struct Read {
  OdDbDatabasePtr db;
  size_t added = 0;
  std::vector<OdDbEntityPtr> entities;
};

struct Notes : OdDbAuditInfo {
  std::vector<std::string> lines;
  void printInfo(const OdString& info) override { lines.push_back(info.toUtf8()); }
};

Read read(const Bytes& w3d, OdDbAuditInfo* audit = nullptr) {
  Read r;
  r.db = OdDbDatabase::createWithDefaults();
  W3dTarget t;
  t.database = r.db.get();
  t.blockId = r.db->getModelSpaceId();
  t.audit = audit;
  r.added = odReadW3d(w3d.data(), w3d.size(), t);
  for (const auto& id : r.db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities()) r.entities.push_back(id.openAs<OdDbEntity>());
  return r;
}

template <class T>
std::vector<OdSmartPtr<T>> ofKind(const Read& r) {
  std::vector<OdSmartPtr<T>> out;
  for (const auto& e : r.entities)
    if (auto t = odCast<T>(e)) out.push_back(t);
  return out;
}

}  // namespace

TEST(W3dStream, SegmentsMatricesIncludesAndShells) {
  for (const Bytes& w3d : {plainStream(body()), compressedStream(body())}) {
    Read r = read(w3d);
    EXPECT_EQ(r.added, 3u);
    auto polylines = ofKind<OdDb3dPolyline>(r);
    ASSERT_EQ(polylines.size(), 1u);
    auto v = polylines[0]->vertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0]->position.x, 10, 1e-9);  // moved by the segment's matrix
    EXPECT_NEAR(v[2]->position.y, 1, 1e-9);
    auto meshes = ofKind<OdDbPolyFaceMesh>(r);
    ASSERT_EQ(meshes.size(), 1u);
    auto all = meshes[0]->vertices(true);
    ASSERT_EQ(all.size(), 5u);  // four vertices and the quad's face record
    EXPECT_NEAR(all[1]->position.x, 11, 1e-9);
    EXPECT_EQ(all[4]->faceIndices[0], 1);
    EXPECT_EQ(all[4]->faceIndices[3], 4);
    auto lines = ofKind<OdDbLine>(r);
    ASSERT_EQ(lines.size(), 1u);  // the library segment is drawn where it is included only
    EXPECT_NEAR(lines[0]->start.x, 10, 1e-9);
    EXPECT_NEAR(lines[0]->end.z, 6, 1e-9);
  }
}

TEST(W3dStream, CurvesBecomeChords) {
  Stream s;
  s.op('c').pt(1, 0, 0).pt(0, 1, 0).pt(-1, 0, 0);  // half circle of radius 1
  s.op('N').u8(0).u8(1).u32(3).pt(0, 0, 0).pt(2, 0, 0).pt(2, 2, 0);  // degree 1: through its control points
  s.u8(0);
  Read r = read(plainStream(s));
  auto pls = ofKind<OdDb3dPolyline>(r);
  ASSERT_EQ(pls.size(), 2u);
  for (const auto& v : pls[0]->vertices()) EXPECT_NEAR(v->position.asVector().length(), 1.0, 1e-9);
  EXPECT_NEAR(pls[0]->vertices().back()->position.x, -1, 1e-9);
  auto n = pls[1]->vertices();
  EXPECT_NEAR(n.front()->position.x, 0, 1e-9);
  EXPECT_NEAR(n.back()->position.y, 2, 1e-9);
}

TEST(W3dStream, DamagedAndHostileStreamsEndCleanly) {
  Bytes good = plainStream(body());
  // Cut inside the shell: the polyline before it stays.
  Bytes cut(good.begin(), good.begin() + 15 + 2 + 4 + 49 + 41 + 10);
  EXPECT_EQ(read(cut).added, 1u);
  // An opcode of unknown layout: the walk ends there.
  Stream unknown;
  unknown.op('l').pt(0, 0, 0).pt(1, 1, 1).u8(0xF3).u8(1).u8(2);
  EXPECT_EQ(read(plainStream(unknown)).added, 1u);
  // Counts far beyond the data.
  Stream huge;
  huge.op('L').u32(0xFFFFFFFFu).pt(0, 0, 0);
  EXPECT_EQ(read(plainStream(huge)).added, 0u);
  Stream faces;
  faces.op('S').u8(0x10).u8(0).u32(3).pt(0, 0, 0).pt(1, 0, 0).pt(0, 1, 0).u8(1).u32(4).u8(8).u8(3).u8(0).u8(1).u8(7);
  EXPECT_EQ(read(plainStream(faces)).added, 0u);  // a face index past the vertices
  // A segment that includes itself is drawn a bounded number of times.
  Stream cycle;
  cycle.op('(').str("?Include Library/x").op('l').pt(0, 0, 0).pt(1, 0, 0).op('<').str("?Include Library/x").op(')');
  cycle.op('<').str("?Include Library/x").u8(0);
  Read rc = read(plainStream(cycle));
  EXPECT_GT(rc.added, 0u);
  EXPECT_LT(rc.added, 100u);
  // Not-a-number coordinates end the walk.
  Stream nan;
  nan.op('l').f(0).f(std::nanf("")).f(0).pt(1, 1, 1);
  EXPECT_EQ(read(plainStream(nan)).added, 0u);
  // Damaged compressed data: nothing, no crash.
  Bytes z = compressedStream(body());
  z.resize(z.size() - 20);
  EXPECT_NO_THROW(read(z));
  // Not a W3D stream at all.
  EXPECT_THROW(read(dwftest::bytesOf("(W2D V06.00)")), OdError);
}

TEST(W3dStream, IncludesThatFanOutStayBounded) {
  // Each level includes the next one ten times: 10^20 inclusions if nothing stopped them.
  Stream s;
  for (int level = 0; level < 20; ++level) {
    s.op('(').str("?Include Library/" + std::to_string(level));
    for (int k = 0; k < 10; ++k) s.op('<').str("?Include Library/" + std::to_string(level + 1));
    s.op(')');
  }
  s.op('(').str("?Include Library/20").op('l').pt(0, 0, 0).pt(1, 0, 0).op(')');
  s.op('<').str("?Include Library/0").u8(0);
  Read r = read(plainStream(s));
  EXPECT_LE(r.added, 1000000u);
}

// Samples of `bits` bits each, packed most significant bit first.
Bytes packed(const std::vector<uint32_t>& samples, int bits) {
  Bytes out;
  uint64_t at = 0;
  for (uint32_t v : samples)
    for (int b = bits - 1; b >= 0; --b, ++at) {
      if ((at & 7) == 0) out.push_back(0);
      if ((v >> b) & 1) out.back() |= uint8_t(0x80 >> (at & 7));
    }
  return out;
}

TEST(W3dStream, QuantisedShellVerticesSpanTheirBoundingBox) {
  // A triangle in the box (0,0,0)-(6,3,1) at 3 bits a sample: 0 and 7 are the box's faces.
  Stream s;
  s.op('S').u8(0x11).u8(0).u8(1).u32(3).u8(3).pt(0, 0, 0).pt(6, 3, 1);
  for (uint8_t b : packed({0, 0, 0, 7, 0, 7, 0, 7, 0}, 3)) s.u8(b);
  s.u8(1).u32(4).u8(8).u8(3).u8(0).u8(1).u8(2);
  s.op('l').pt(0, 0, 0).pt(1, 0, 0);  // read on after the shell
  s.u8(0);
  Read r = read(plainStream(s));
  auto meshes = ofKind<OdDbPolyFaceMesh>(r);
  ASSERT_EQ(meshes.size(), 1u);
  auto all = meshes[0]->vertices(true);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_NEAR(all[0]->position.distanceTo(OdGePoint3d(0, 0, 0)), 0, 1e-6);
  EXPECT_NEAR(all[1]->position.distanceTo(OdGePoint3d(6, 0, 1)), 0, 1e-6);
  EXPECT_NEAR(all[2]->position.distanceTo(OdGePoint3d(0, 3, 0)), 0, 1e-6);
  EXPECT_EQ(ofKind<OdDbLine>(r).size(), 1u);
  // Samples of a width that cannot be, or fewer bytes than the samples need: nothing, no crash.
  for (uint8_t bits : {0, 1, 32, 200}) {
    Stream bad;
    bad.op('S').u8(0x11).u8(0).u8(1).u32(3).u8(bits).pt(0, 0, 0).pt(1, 1, 1).u8(0).u8(0);
    EXPECT_EQ(read(plainStream(bad)).added, 0u) << int(bits);
  }
  Stream shortData;
  shortData.op('S').u8(0x11).u8(0).u8(1).u32(1000000).u8(31).pt(0, 0, 0).pt(1, 1, 1).u8(0xFF);
  EXPECT_EQ(read(plainStream(shortData)).added, 0u);
}

namespace {

// A shell of compressed connectivity: its block (header, traversal codes, table), its vertices, its
// normals.
Stream compressedShell(const std::vector<uint8_t>& codes, const std::vector<uint32_t>& table,
                       const std::vector<OdGePoint3d>& pts, uint32_t declaredPoints = UINT32_MAX,
                       uint32_t codesLength = UINT32_MAX) {
  if (declaredPoints == UINT32_MAX) declaredPoints = uint32_t(pts.size());
  if (codesLength == UINT32_MAX) codesLength = uint32_t(codes.size());
  size_t padded = (codes.size() + 3) & ~size_t(3);
  Stream s;
  s.op('S').u8(0x5A).u8(0).u8(5);
  s.u32(uint32_t(24 + padded + 4 * table.size()));
  s.u8(2).u8(0).u8(0).u8(3).u32(codesLength).u32(uint32_t(4 * table.size())).u32(0).u32(declaredPoints).u32(0);
  for (size_t i = 0; i < padded; ++i) s.u8(i < codes.size() ? codes[i] : 0);
  for (uint32_t v : table) s.u32(v);
  for (const auto& p : pts) s.pt(float(p.x), float(p.y), float(p.z));
  s.u8(0x11).u8(1).u8(8).u32(0).u8(0);  // normals, then the end of the attributes
  return s;
}

enum : uint8_t { C = 0, L = 1, E = 2, R = 3, S = 4 };

// Three components: a square (4 boundary vertices), a closed tetrahedron (2 + 2 inner vertices) and a
// hexagon split at its third vertex.
const std::vector<uint8_t> kComponents = {L, E, C, C, R, E, S, E, L, E};

std::vector<OdGePoint3d> componentPoints(bool withDummy) {
  std::vector<OdGePoint3d> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {3, 0, 1}};
  if (withDummy) p.pop_back();
  for (int k = 0; k < 6; ++k) p.emplace_back(6 + std::cos(k * M_PI / 3), std::sin(k * M_PI / 3), 0);
  return p;
}

std::set<std::set<int>> faceSet(const OdSmartPtr<OdDbPolyFaceMesh>& mesh) {
  std::set<std::set<int>> out;
  for (const auto& v : mesh->vertices(true))
    if (v->flags & OdDbVertex::kFaceRecord) {
      std::set<int> f;
      for (int k = 0; k < 4; ++k)
        if (v->faceIndices[k]) f.insert(std::abs(v->faceIndices[k]) - 1);
      out.insert(f);
    }
  return out;
}

}  // namespace

TEST(W3dStream, ShellsOfCompressedConnectivityBecomeTriangles) {
  struct Case {
    const char* name;
    std::vector<uint32_t> table;
    size_t points;
    std::set<std::set<int>> faces;
  } cases[] = {
      {"components", {0x80, 8, 8, 8}, 14,
       {{0, 1, 3}, {1, 2, 3}, {4, 5, 6}, {5, 6, 7}, {4, 5, 7}, {4, 6, 7},
        {8, 9, 11}, {9, 10, 11}, {8, 11, 13}, {11, 12, 13}}},
      // The tetrahedron's last vertex fills a hole: its triangles go, the later vertices move up one.
      {"dummy", {0x88, 1, 7, 8, 8, 8}, 13,
       {{0, 1, 3}, {1, 2, 3}, {4, 5, 6}, {7, 8, 10}, {8, 9, 10}, {7, 10, 12}, {10, 11, 12}}},
      // Vertex 13 is vertex 8 again: one of the hexagon's triangles collapses, the other one takes 8.
      {"patch", {0x90, 2, 13, 8, 8, 8, 8}, 13,
       {{0, 1, 3}, {1, 2, 3}, {4, 5, 6}, {5, 6, 7}, {4, 5, 7}, {4, 6, 7}, {8, 9, 11}, {9, 10, 11}, {8, 11, 12}}},
      // A patch onto the dummy: the triangles of the patched vertex go with the dummy's.
      {"patch onto a dummy", {0x98, 1, 2, 7, 13, 7}, 12, {{0, 1, 3}, {1, 2, 3}, {4, 5, 6}, {7, 8, 10}, {8, 9, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OdGePoint3d> pts = componentPoints(c.table[0] & 0x08);
    pts.resize(c.points);
    Stream s = compressedShell(kComponents, c.table, pts);
    s.u8(0);
    Read r = read(plainStream(s));
    auto meshes = ofKind<OdDbPolyFaceMesh>(r);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(faceSet(meshes[0]), c.faces);
    EXPECT_EQ(meshes[0]->meshM, int(pts.size()));
  }
}

TEST(W3dStream, AComponentWithAFilledHoleAndImplausiblySizedTrianglesIsLeftOut) {
  struct Case {
    const char* name;
    std::vector<uint32_t> table;
    size_t firstLarge, lastLarge;  // the points scaled a hundredfold
    size_t faces;
    bool reported;
  } cases[] = {
      // The tetrahedron, whose last vertex fills a hole, far larger than the rest: numbered wrongly.
      {"filled hole", {0x88, 1, 7}, 4, 7, 6, true},
      // The hexagon as large, with no hole filled: a large component like a long strip, kept.
      {"no hole", {0x80}, 8, 14, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OdGePoint3d> pts = componentPoints(c.table[0] & 0x08);
    for (size_t i = c.firstLarge; i < c.lastLarge; ++i) pts[i] = OdGePoint3d(pts[i].x * 100, pts[i].y * 100, pts[i].z * 100);
    Stream s = compressedShell(kComponents, c.table, pts);
    s.u8(0);
    Notes notes;
    Read r = read(plainStream(s), &notes);
    auto meshes = ofKind<OdDbPolyFaceMesh>(r);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(faceSet(meshes[0]).size(), c.faces);
    EXPECT_EQ(!notes.lines.empty() && notes.lines[0].find("1 components") != std::string::npos, c.reported);
  }
}

TEST(W3dStream, CompressedShellsThatDoNotAddUpImportNothingAndAreReported) {
  const auto pts = componentPoints(false);
  struct Case {
    const char* name;
    Stream shell;
    bool walkGoesOn;  // the shell is stepped over whole and the stream read on
  } cases[] = {
      {"a component without its end", compressedShell({L, R}, {0x80, 8, 8, 8}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), true},
      {"a code of no meaning", compressedShell({L, 9}, {0x80, 8, 8, 8}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), true},
      {"vertices the codes do not make", compressedShell(kComponents, {0x80, 8, 8, 8}, std::vector<OdGePoint3d>(pts.begin(), pts.end() - 1)), true},
      {"a split past its component", compressedShell({S, E, E}, {0x80}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), true},
      {"a dummy past the vertices", compressedShell(kComponents, {0x88, 1, 99, 8, 8, 8}, std::vector<OdGePoint3d>(pts.begin(), pts.end() - 1)), true},
      {"a table shorter than its counts", compressedShell(kComponents, {0x98, 5000, 7}, pts), true},
      {"loops of handles", compressedShell(kComponents, {0x81, 0}, pts), true},
      {"vertices quantised in the block", compressedShell(kComponents, {0xA0, 0, 0, 0, 0, 0, 0}, {}), true},
      {"a count of vertices beyond the data", compressedShell(kComponents, {0x80}, pts, 0x40000000u), false},
      {"codes beyond the block", compressedShell(kComponents, {0x80}, pts, UINT32_MAX, 0xFFFFFFF0u), true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s = c.shell;
    s.op('l').pt(0, 0, 0).pt(1, 0, 0).u8(0);
    Notes notes;
    Read r = read(plainStream(s), &notes);
    EXPECT_TRUE(ofKind<OdDbPolyFaceMesh>(r).empty());
    EXPECT_TRUE(ofKind<OdDbPoint>(r).empty());
    EXPECT_EQ(r.added, c.walkGoesOn ? 1u : 0u);
    ASSERT_FALSE(notes.lines.empty());
    if (c.walkGoesOn)
      EXPECT_NE(notes.lines[0].find("1 shells of compressed connectivity"), std::string::npos) << notes.lines[0];
  }
}
