// The graphics a program saved with an entity of a kind it alone knows (proxy graphics): a sequence of
// sized chunks, each a primitive (lines, arcs, polygons, meshes, texts) or a change of the traits of the
// primitives after it (colour, layer, linetype, lineweight, fill) or of their transform. Every count and
// size is checked against the bytes at hand; an unknown chunk is skipped by its size.
#include "kit/gs/GiVectorizer.h"
#include "kit/db/GeOcs.h"
#include "kit/dxf/CodePage.h"
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kMaxTransforms = 64;  // nesting of pushed transforms

enum Chunk : uint32_t {
  kCircle = 2, kCircle3P = 3, kArc = 4, kArc3P = 5, kPolyline = 6, kPolygon = 7, kMesh = 8, kShell = 9, kText = 10,
  kText2 = 11, kXline = 12, kRay = 13, kColor = 14, kLayer = 16, kLinetype = 18, kFill = 20, kTrueColor = 22,
  kLineWeight = 23, kLtScale = 24, kPushTransform = 29, kPushTransform2 = 30, kPopTransform = 31,
  kPolylineWithNormal = 32, kLwPolyline = 33, kUnicodeText = 36, kUnicodeText2 = 38,
  kEllipticArc = 44,  // centre, normal, major and minor radius, start and end angle, tilt of the major axis, arc kind
};

// Little-endian fields of one chunk; a read past its end fails and leaves the reader failed.
class ChunkReader {
public:
  ChunkReader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  bool ok() const { return m_ok; }
  size_t left() const { return m_ok ? m_n - m_at : 0; }
  uint32_t rl() {
    uint32_t v = 0;
    if (take(4)) std::memcpy(&v, m_p + m_at - 4, 4);
    return v;
  }
  double rd() {
    double v = 0;
    if (take(8)) std::memcpy(&v, m_p + m_at - 8, 8);
    return std::isfinite(v) ? v : 0;
  }
  OdGePoint3d point() { double x = rd(), y = rd(), z = rd(); return OdGePoint3d(x, y, z); }
  // n raw bytes, or null when the chunk holds fewer
  const uint8_t* bytes(size_t n) { return take(n) ? m_p + m_at - n : nullptr; }
  OdGeVector3d vector() { double x = rd(), y = rd(), z = rd(); return OdGeVector3d(x, y, z); }
  // n points, when the chunk holds them
  bool points(uint32_t n, std::vector<OdGePoint3d>& out) {
    out.clear();
    if (!m_ok || n > left() / 24) return m_ok = false;
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) out.push_back(point());
    return m_ok;
  }
  // A zero-terminated string of bytes (or of UTF-16 units), padded to four bytes from the chunk's start.
  std::string bytes() {
    std::string s;
    while (m_ok && m_at < m_n && m_p[m_at]) s += char(m_p[m_at++]);
    take(1);
    pad();
    return s;
  }
  std::wstring unicode() {
    std::wstring s;
    while (m_ok && m_at + 1 < m_n) {
      wchar_t c = wchar_t(m_p[m_at] | (m_p[m_at + 1] << 8));
      m_at += 2;
      if (!c) break;
      s += c;
    }
    pad();
    return s;
  }

private:
  bool take(size_t k) {
    if (!m_ok || m_n - m_at < k) return m_ok = false;
    m_at += k;
    return true;
  }
  void pad() { m_at = std::min(m_n, (m_at + 3) & ~size_t(3)); }
  const uint8_t* m_p;
  size_t m_n, m_at = 0;
  bool m_ok = true;
};

// The bit-coded fields of a lightweight polyline as a drawing file stores it (bits from the most significant
// of each byte); a read past the end fails and leaves the reader failed.
class BitFields {
public:
  BitFields(const uint8_t* p, size_t n) : m_p(p), m_bits(n * 8) {}
  bool ok() const { return m_ok; }
  size_t bitsLeft() const { return m_ok ? m_bits - m_at : 0; }
  uint32_t bits(unsigned k) {
    if (!m_ok || m_bits - m_at < k) { m_ok = false; return 0; }
    uint32_t v = 0;
    for (unsigned i = 0; i < k; ++i, ++m_at) v = (v << 1) | ((m_p[m_at >> 3] >> (7 - (m_at & 7))) & 1u);
    return v;
  }
  // little-endian raw bytes
  uint64_t raw(unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= uint64_t(bits(8)) << (8 * i);
    return v;
  }
  double rd() { return real(raw(8)); }
  int32_t bs() {
    switch (bits(2)) {
      case 0: return int16_t(raw(2));
      case 1: return int32_t(bits(8));
      case 2: return 0;
      default: return 256;
    }
  }
  uint32_t bl() {
    switch (bits(2)) {
      case 0: return uint32_t(raw(4));
      case 1: return bits(8);
      case 2: return 0;
      default: m_ok = false; return 0;
    }
  }
  double bd() {
    switch (bits(2)) {
      case 0: return rd();
      case 1: return 1;
      case 2: return 0;
      default: m_ok = false; return 0;
    }
  }
  // a double given as the bytes that differ from the one before
  double dd(double before) {
    uint64_t v;
    std::memcpy(&v, &before, 8);
    switch (bits(2)) {
      case 0: return before;
      case 1: v = (v & ~uint64_t(0xFFFFFFFF)) | raw(4); break;
      case 2: {
        const uint64_t high = raw(2);
        v = (v & ~uint64_t(0xFFFFFFFFFFFF)) | (high << 32) | raw(4);
        break;
      }
      default: return rd();
    }
    return real(v);
  }

private:
  static double real(uint64_t v) {
    double d;
    std::memcpy(&d, &v, 8);
    return std::isfinite(d) ? d : 0;
  }
  const uint8_t* m_p;
  size_t m_bits, m_at = 0;
  bool m_ok = true;
};

// A lightweight polyline from its bit-coded fields (flags, widths, elevation, thickness, normal, then the
// counts, points, bulges, vertex ids and widths); false when they do not fit the bytes.
bool readLwPolyline(const uint8_t* p, size_t n, OdDbPolyline& pl) {
  BitFields b(p, n);
  const int32_t flags = b.bs();
  if (flags & 4) pl.constantWidth = b.bd();
  if (flags & 8) pl.elevation = b.bd();
  if (flags & 2) pl.setThickness(b.bd());
  if (flags & 1) { double x = b.bd(), y = b.bd(), z = b.bd(); pl.normal = OdGeVector3d(x, y, z); }
  if (pl.normal.isZeroLength()) pl.normal = OdGeVector3d::kZAxis;
  const uint32_t points = b.bl(), bulges = (flags & 16) ? b.bl() : 0, ids = (flags & 1024) ? b.bl() : 0,
                 widths = (flags & 32) ? b.bl() : 0;
  // every value takes at least two bits
  if (!b.ok() || points == 0 || uint64_t(points) * 4 + uint64_t(bulges) * 2 + uint64_t(ids) * 2 + uint64_t(widths) * 4 > b.bitsLeft())
    return false;
  pl.closed = (flags & 512) != 0;
  pl.vertices.resize(points);
  for (uint32_t i = 0; i < points; ++i) {
    OdGePoint2d& q = pl.vertices[i].point;
    if (i == 0) { q.x = b.rd(); q.y = b.rd(); }
    else { q.x = b.dd(pl.vertices[i - 1].point.x); q.y = b.dd(pl.vertices[i - 1].point.y); }
  }
  for (uint32_t i = 0; i < bulges; ++i) {
    const double bulge = b.bd();
    if (i < points) pl.vertices[i].bulge = bulge;
  }
  for (uint32_t i = 0; i < ids; ++i) b.bl();
  for (uint32_t i = 0; i < points; ++i) pl.vertices[i].startWidth = pl.vertices[i].endWidth = widths ? 0 : -1;
  for (uint32_t i = 0; i < widths; ++i) {
    const double w0 = b.bd(), w1 = b.bd();
    if (i < points) { pl.vertices[i].startWidth = w0; pl.vertices[i].endWidth = w1; }
  }
  return b.ok();
}

// The circle through three points: false when they are on one line.
bool circleThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGePoint3d& center, OdGeVector3d& normal) {
  const OdGeVector3d u = b - a, v = c - a;
  normal = u.crossProduct(v);
  const double nn = normal.dotProduct(normal);
  if (!(nn > 1e-24 * u.dotProduct(u) * v.dotProduct(v)) || !(nn > 0)) return false;
  center = a + (normal.crossProduct(u) * v.dotProduct(v) + v.crossProduct(normal) * u.dotProduct(u)) * (0.5 / nn);
  normal = normal.normal();
  return true;
}

}  // namespace

void OdGiVectorizer::proxyGraphics(const OdDbEntity& ent, const Traits& t) {
  const std::string& data = ent.proxyGraphics();
  if (data.size() < 8) return;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
  // The sub-entities inherit what the entity has, as the contents of a block do from its reference.
  Traits inner = childTraits(ent, t, t.xform);
  OdDbLine traits;  // carries the current traits to styleOf
  traits.setColorIndex(OdCmColor::kACIbyBlock);
  traits.setLinetype(m_db.getLinetypeByBlockId());
  traits.setLineWeight(OdDb::kLnWtByBlock);
  Style s = styleOf(traits, inner);
  bool fill = false;
  std::vector<OdGeMatrix3d> transforms = {t.xform};
  auto tableRecord = [&](OdDbObjectId table, uint32_t i) {
    auto tbl = table.openAs<OdDbSymbolTable>();
    return tbl && i < tbl->recordIds().size() ? tbl->recordIds()[i] : OdDbObjectId();
  };
  const TextFont& font = fontOfStyle(m_db.getTextStyleStandardId());
  const int codePage = odCodePageFromDxfName(m_db.getDWGCODEPAGE());
  std::vector<OdGePoint3d> pts;

  size_t at = 8;
  while (at + 8 <= data.size() && !m_walk.exhausted()) {
    uint32_t size = 0, type = 0;
    std::memcpy(&size, bytes + at, 4);
    std::memcpy(&type, bytes + at + 4, 4);
    if (size < 8 || size > data.size() - at) break;
    ChunkReader r(bytes + at + 8, size - 8);
    at += size;
    const OdGeMatrix3d& m = transforms.back();
    auto world = [&](std::vector<OdGePoint3d>& p) { for (auto& q : p) q = m * q; };
    auto arc = [&](const OdGePoint3d& c, const OdGeVector3d& normal, const OdGeVector3d& x, double start, double sweep) {
      if (normal.isZeroLength() || x.isZeroLength()) return;
      const OdGeVector3d y = normal.normal().crossProduct(x);
      curve(s, m * c, m * x, m * y, start, sweep, std::fabs(sweep) >= 2 * kPi - 1e-12);
    };
    switch (type) {
      case kCircle: {
        OdGePoint3d c = r.point();
        double radius = r.rd();
        OdGeVector3d n = r.vector();
        if (r.ok() && radius > 0) arc(c, n, odgeom::ocsX(n) * radius, 0, 2 * kPi);
        break;
      }
      case kCircle3P: case kArc3P: {
        OdGePoint3d a = r.point(), b = r.point(), c = r.point(), center;
        OdGeVector3d n;
        if (!r.ok() || !circleThrough(a, b, c, center, n)) break;
        const OdGeVector3d x = a - center;
        if (type == kCircle3P) { arc(center, n, x, 0, 2 * kPi); break; }
        const OdGeVector3d y = n.crossProduct(x);
        const OdGeVector3d toC = c - center;
        double sweep = std::atan2(toC.dotProduct(y), toC.dotProduct(x));
        if (sweep < 0) sweep += 2 * kPi;
        arc(center, n, x, 0, sweep);
        break;
      }
      case kArc: {
        OdGePoint3d c = r.point();
        double radius = r.rd();
        OdGeVector3d n = r.vector(), start = r.vector();
        double sweep = r.rd();
        if (!r.ok() || !(radius > 0) || start.isZeroLength()) break;
        // a negative sweep runs clockwise: the same arc from its other end
        OdGeVector3d x = start.normal() * radius;
        if (sweep < 0) { x = OdGeMatrix3d::rotation(sweep, n) * x; sweep = -sweep; }
        arc(c, n, x, 0, std::min(sweep, 2 * kPi));
        break;
      }
      case kEllipticArc: {
        OdGePoint3d c = r.point();
        OdGeVector3d n = r.vector();
        double major = r.rd(), minor = r.rd(), start = r.rd(), end = r.rd(), tilt = r.rd();
        if (!r.ok() || n.isZeroLength() || !(major > 0) || !(minor > 0)) break;
        OdGeVector3d x = OdGeMatrix3d::rotation(tilt, n) * odgeom::ocsX(n);
        const OdGeVector3d y = n.normal().crossProduct(x) * minor;
        double sweep = end - start;
        if (sweep <= 0) sweep += 2 * kPi;
        curve(s, m * c, m * (x * major), m * y, start, std::min(sweep, 2 * kPi), sweep >= 2 * kPi - 1e-12);
        break;
      }
      case kPolyline: case kPolylineWithNormal: case kPolygon: {
        if (!r.points(r.rl(), pts) || pts.empty()) break;
        world(pts);
        if (type == kPolygon && fill && pts.size() >= 3) polygon(s, {pts});
        else polyline(s, pts, type == kPolygon);
        break;
      }
      case kLwPolyline: {
        const uint32_t n = r.rl();
        const uint8_t* p = r.bytes(n);
        OdDbPolyline pl;
        if (!p || !readLwPolyline(p, n, pl)) break;
        Traits at = inner;
        at.setXform(m);
        lwpolyline(pl, s, at);
        break;
      }
      case kMesh: {
        uint32_t rows = r.rl(), cols = r.rl();
        if (rows == 0 || cols == 0 || cols > r.left() / 24 || rows > r.left() / 24 / cols) break;
        if (!r.points(rows * cols, pts)) break;
        world(pts);
        std::vector<OdGePoint3d> line;
        for (uint32_t i = 0; i < rows; ++i) polyline(s, std::vector<OdGePoint3d>(pts.begin() + i * cols, pts.begin() + (i + 1) * cols), false);
        for (uint32_t j = 0; j < cols && rows > 1; ++j) {
          line.clear();
          for (uint32_t i = 0; i < rows; ++i) line.push_back(pts[i * cols + j]);
          polyline(s, line, false);
        }
        break;
      }
      case kShell: {
        if (!r.points(r.rl(), pts)) break;
        world(pts);
        uint32_t entries = r.rl();
        if (entries > r.left() / 4) break;
        std::vector<OdGePoint3d> loop;
        for (uint32_t i = 0; i < entries && r.ok();) {
          const int32_t count = int32_t(r.rl());  // a negative count is a hole of the face before
          ++i;
          const uint32_t n = uint32_t(count < 0 ? -int64_t(count) : count);
          if (n > entries - i) break;
          loop.clear();
          for (uint32_t k = 0; k < n; ++k, ++i) {
            uint32_t v = r.rl();
            if (v < pts.size()) loop.push_back(pts[v]);
          }
          if (loop.size() >= 2) polyline(s, loop, loop.size() > 2);
        }
        break;
      }
      case kText: case kUnicodeText: case kText2: case kUnicodeText2: {
        OdGePoint3d origin = r.point();
        OdGeVector3d n = r.vector(), dir = r.vector();
        const bool unicode = type == kUnicodeText || type == kUnicodeText2;
        std::wstring text;
        double height = 0, widthFactor = 1, oblique = 0;
        bool backward = false, upsideDown = false;
        OdString typeface, fontFile;
        if (type == kText || type == kUnicodeText) {
          height = r.rd();
          widthFactor = r.rd();
          oblique = r.rd();
          text = unicode ? r.unicode() : odDecodeBytes(r.bytes(), codePage);
        } else {
          text = unicode ? r.unicode() : odDecodeBytes(r.bytes(), codePage);
          r.rl();  // length
          r.rl();  // raw
          height = r.rd();
          widthFactor = r.rd();
          oblique = r.rd();
          r.rd();  // tracking
          backward = r.rl() != 0;
          upsideDown = r.rl() != 0;
          r.rl(); r.rl(); r.rl();  // vertical, underlined, overlined
          if (unicode) {
            r.rl(); r.rl(); r.rl(); r.rl();  // bold, italic, charset, pitch and family
            typeface = OdString(r.unicode());
            fontFile = OdString(r.unicode());
          } else {
            fontFile = OdString(odDecodeBytes(r.bytes(), codePage));
          }
        }
        if (!r.ok() || text.empty() || !(height > 0) || n.isZeroLength()) break;
        if (dir.isZeroLength()) dir = odgeom::ocsX(n);
        if (!(widthFactor > 0)) widthFactor = 1;
        const OdGeVector3d dx = dir.normal(), dy = n.normal().crossProduct(dx).normal();
        OdGeVector3d xu = dx * (height * widthFactor), yu = dy * height;
        if (std::fabs(oblique) < 1.5) yu = yu + dx * (height * std::tan(oblique));
        // mirrored about the start point, as a backward or upside-down text is
        if (backward) xu = -xu;
        if (upsideDown) yu = -yu;
        const TextFont* f = &font;
        if (!typeface.isEmpty()) f = &fontNamed(font, typeface, false);
        else if (!fontFile.isEmpty()) f = &fontNamed(font, fontFile, !OdGiShxFontCache::isTrueTypeName(fontFile));
        emitText(s, *f, text, m * origin, m * xu, m * yu, f->bold, f->italic);
        break;
      }
      case kXline: case kRay: {
        OdGePoint3d a = r.point(), b = r.point();
        if (!r.ok() || a == b) break;
        const OdGeVector3d d = (m * b - m * a).normal() * infiniteLength();
        const size_t from = m_out.points.size();
        polyline(s, {type == kXline ? m * a - d : m * a, m * a + d}, false);
        m_unboundedPoints.emplace_back(from, m_out.points.size());
        break;
      }
      case kColor: {
        uint32_t i = r.rl();
        if (r.ok() && i <= 256) { traits.setColorIndex(int(i)); s = styleOf(traits, inner); }
        break;
      }
      case kTrueColor: {
        uint32_t v = r.rl();
        if (r.ok()) { traits.setColor(OdCmColor::fromEncoded(v)); s = styleOf(traits, inner); }
        break;
      }
      case kLayer: {
        uint32_t i = r.rl();
        OdDbObjectId id = tableRecord(m_db.getLayerTableId(), i);
        if (r.ok() && !id.isNull()) { traits.setLayer(id); s = styleOf(traits, inner); }
        break;
      }
      case kLinetype: {
        uint32_t i = r.rl();
        if (!r.ok()) break;
        OdDbObjectId id = i == 0x7FFF || i == 0xFFFFFFFFu ? m_db.getLinetypeByLayerId()
                          : i == 0x7FFE || i == 0xFFFFFFFEu ? m_db.getLinetypeByBlockId()
                                                             : tableRecord(m_db.getLinetypeTableId(), i);
        if (!id.isNull()) { traits.setLinetype(id); s = styleOf(traits, inner); }
        break;
      }
      case kLineWeight: {
        int32_t w = int32_t(r.rl());
        if (r.ok() && w >= -3 && w <= 211) { traits.setLineWeight(OdDb::LineWeight(w)); s = styleOf(traits, inner); }
        break;
      }
      case kLtScale: {
        double k = r.rd();
        if (r.ok() && k > 0) { traits.setLinetypeScale(k); s = styleOf(traits, inner); }
        break;
      }
      case kFill: fill = r.rl() != 0; break;
      case kPushTransform: case kPushTransform2: {
        OdGeMatrix3d x;
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j) x.entry[i][j] = r.rd();
        if (r.ok() && transforms.size() < kMaxTransforms) transforms.push_back(transforms.back() * x);
        break;
      }
      case kPopTransform: if (transforms.size() > 1) transforms.pop_back(); break;
      default: break;  // extents, markers, materials, clipping and what is not known: nothing to draw
    }
  }
}
