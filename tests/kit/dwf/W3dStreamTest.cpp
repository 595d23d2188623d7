// W3D streams made here: segments with matrices, includes, curves and shells into model space, plain
// and compressed alike; damaged and hostile streams end cleanly with what was read.
#include "DwfTestSupport.h"
#include "kit/OdError.h"
#include "kit/db/Db.h"
#include "kit/dwf/Inflate.h"
#include "kit/dwf/W3dReader.h"
#include <cstring>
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

Read read(const Bytes& w3d) {
  Read r;
  r.db = OdDbDatabase::createWithDefaults();
  W3dTarget t;
  t.database = r.db.get();
  t.blockId = r.db->getModelSpaceId();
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
