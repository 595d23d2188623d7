#include "kit/dwf/W3dReader.h"
#include "kit/AuditInfo.h"
#include "kit/OdError.h"
#include "kit/db/DbCurves.h"
#include "kit/db/DbPolylines.h"
#include "kit/dwf/Inflate.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const size_t kMaxStream = 64u << 20;     // decompressed bytes of one stream
const uint32_t kMaxPoints = 4u << 20;    // points of one primitive
const size_t kMaxSegments = 200000;
const size_t kMaxItems = 2000000;        // primitives read from one stream
const size_t kMaxEntities = 1000000;     // entities made from one stream
const size_t kMaxEmittedPoints = 20000000;  // vertices of those entities
const size_t kMaxSegmentDraws = 2000000;    // segments drawn, counting each inclusion
const int kMaxIncludeDepth = 24;
const int kCurveSegments = 32;           // chords of a full circle or a curve span

struct StreamEnd {};  // the bytes end, or hold what cannot be read

class Cursor {
public:
  Cursor(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  size_t pos() const { return m_pos; }
  size_t left() const { return m_n - m_pos; }
  bool atEnd() const { return m_pos >= m_n; }
  void need(size_t n) const { if (n > left()) throw StreamEnd(); }
  uint8_t u8() { need(1); return m_p[m_pos++]; }
  uint16_t u16() { need(2); uint16_t v = uint16_t(m_p[m_pos] | m_p[m_pos + 1] << 8); m_pos += 2; return v; }
  uint32_t u32() {
    need(4);
    uint32_t v = uint32_t(m_p[m_pos]) | uint32_t(m_p[m_pos + 1]) << 8 | uint32_t(m_p[m_pos + 2]) << 16 | uint32_t(m_p[m_pos + 3]) << 24;
    m_pos += 4;
    return v;
  }
  float f32() { uint32_t u = u32(); float f; std::memcpy(&f, &u, 4); return f; }
  void skip(size_t n) { need(n); m_pos += n; }
  // A bit field of one byte, or two when the first has its high bit set (which is no field bit).
  uint32_t variable() { uint32_t v = u8(); if (v & 0x80) v = (v & 0x7F) | uint32_t(u8()) << 8; return v; }
  std::string string8() { size_t n = u8(); need(n); std::string s(reinterpret_cast<const char*>(m_p + m_pos), n); m_pos += n; return s; }
  const uint8_t* here() const { return m_p + m_pos; }

private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_pos = 0;
};

bool plausible(float f) { return std::isfinite(f) && std::fabs(f) < 1e9f; }

OdGePoint3d point(Cursor& c) {
  float x = c.f32(), y = c.f32(), z = c.f32();
  if (!plausible(x) || !plausible(y) || !plausible(z)) throw StreamEnd();
  return OdGePoint3d(x, y, z);
}

std::vector<OdGePoint3d> points(Cursor& c, uint32_t count) {
  if (count > kMaxPoints) throw StreamEnd();
  c.need(size_t(count) * 12);
  std::vector<OdGePoint3d> pts;
  pts.reserve(count);
  for (uint32_t i = 0; i < count; ++i) pts.push_back(point(c));
  return pts;
}

float real(Cursor& c) {
  float f = c.f32();
  if (!plausible(f)) throw StreamEnd();
  return f;
}

// ---------------------------------------------------------------- curves as chords

// The circle through three points, from a to c through b: chords, or false when they are in line.
bool arcThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, bool full, std::vector<OdGePoint3d>& out,
                OdGePoint3d* centreOut = nullptr) {
  OdGeVector3d u = b - a, v = c - a;
  OdGeVector3d n = u.crossProduct(v);
  double nn = n.dotProduct(n);
  if (nn < 1e-24) return false;
  OdGeVector3d toCentre = (n.crossProduct(u) * v.dotProduct(v) + v.crossProduct(n) * u.dotProduct(u)) * (1.0 / (2 * nn));
  OdGePoint3d centre = a + toCentre;
  if (centreOut) *centreOut = centre;
  OdGeVector3d x = a - centre;
  double r = x.length();
  if (!(r > 0) || !std::isfinite(r)) return false;
  x = x * (1.0 / r);
  OdGeVector3d y = n.normal().crossProduct(x);
  auto angleOf = [&](const OdGePoint3d& p) {
    OdGeVector3d d = p - centre;
    double t = std::atan2(d.dotProduct(y), d.dotProduct(x));
    return t < 0 ? t + 2 * M_PI : t;
  };
  double sweep = full ? 2 * M_PI : angleOf(c);
  int steps = std::max(2, int(std::ceil(kCurveSegments * sweep / (2 * M_PI))));
  for (int i = 0; i <= steps; ++i) {
    double t = sweep * i / steps;
    out.push_back(centre + x * (r * std::cos(t)) + y * (r * std::sin(t)));
  }
  return true;
}

void ellipse(const OdGePoint3d& centre, const OdGePoint3d& major, const OdGePoint3d& minor, double start, double end,
             std::vector<OdGePoint3d>& out) {
  OdGeVector3d a = major - centre, b = minor - centre;
  double sweep = (end - start) * 2 * M_PI;
  int steps = std::max(2, int(std::ceil(kCurveSegments * std::fabs(sweep) / (2 * M_PI))));
  for (int i = 0; i <= steps; ++i) {
    double t = start * 2 * M_PI + sweep * i / steps;
    out.push_back(centre + a * std::cos(t) + b * std::sin(t));
  }
}

// A NURBS curve sampled between its parametric start and end (0 to 1 over the knot range).
void nurbs(int degree, const std::vector<OdGePoint3d>& ctrl, const std::vector<double>& weights, std::vector<double> knots,
           double start, double end, std::vector<OdGePoint3d>& out) {
  const int n = int(ctrl.size());
  if (degree < 1 || n < degree + 1) {
    out = ctrl;
    return;
  }
  if (knots.size() != size_t(n + degree + 1)) {
    knots.resize(size_t(n + degree + 1));
    for (size_t i = 0; i < knots.size(); ++i) knots[i] = double(i);
  }
  for (size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) { out = ctrl; return; }  // not a knot vector
  double k0 = knots[size_t(degree)], k1 = knots[size_t(n)];
  if (!(k1 > k0)) { out = ctrl; return; }
  double t0 = k0 + (k1 - k0) * std::min(std::max(start, 0.0), 1.0), t1 = k0 + (k1 - k0) * std::min(std::max(end, 0.0), 1.0);
  int steps = std::max(2, std::min(kCurveSegments * (n - degree), 4096));
  std::vector<double> wx(size_t(degree) + 1), wy(wx.size()), wz(wx.size()), ww(wx.size());
  for (int s = 0; s <= steps; ++s) {
    double t = t0 + (t1 - t0) * s / steps;
    int span = degree;
    while (span < n - 1 && t >= knots[size_t(span) + 1]) ++span;
    // de Boor on homogeneous coordinates.
    for (int j = 0; j <= degree; ++j) {
      const OdGePoint3d& p = ctrl[size_t(span - degree + j)];
      double w = weights.empty() ? 1.0 : weights[size_t(span - degree + j)];
      wx[size_t(j)] = p.x * w; wy[size_t(j)] = p.y * w; wz[size_t(j)] = p.z * w; ww[size_t(j)] = w;
    }
    for (int r = 1; r <= degree; ++r) {
      for (int j = degree; j >= r; --j) {
        size_t i = size_t(span - degree + j);
        double den = knots[i + size_t(degree) + 1 - size_t(r)] - knots[i];
        double alpha = den > 0 ? (t - knots[i]) / den : 0;
        size_t a = size_t(j), b = size_t(j) - 1;
        wx[a] = (1 - alpha) * wx[b] + alpha * wx[a];
        wy[a] = (1 - alpha) * wy[b] + alpha * wy[a];
        wz[a] = (1 - alpha) * wz[b] + alpha * wz[a];
        ww[a] = (1 - alpha) * ww[b] + alpha * ww[a];
      }
    }
    double w = ww[size_t(degree)];
    if (!(std::fabs(w) > 1e-300)) continue;
    out.push_back(OdGePoint3d(wx[size_t(degree)] / w, wy[size_t(degree)] / w, wz[size_t(degree)] / w));
  }
}

// ---------------------------------------------------------------- compressed connectivity

// The traversal of a shell of compressed connectivity. Each connected component starts from its boundary
// loop, whose vertices are numbered first in loop order (a closed component from a loop of two); the codes
// then take one triangle each off the loop at its gate: C adds a new inner vertex, L and R take the
// loop's neighbour before or after the gate, E closes a loop of three, S splits the loop at a vertex
// further on and works the part after the gate first. Dummy vertices (hole fillers) and their
// triangles are dropped, patched vertices replaced; what remains is numbered as the shell's points.
class ConnectivityDecoder {
public:
  enum Code { kC = 0, kL = 1, kE = 2, kR = 3, kS = 4 };

  // The block starts at its header; false when it is not of the form read here or does not add up.
  bool decode(const uint8_t* block, size_t len, const std::vector<OdGePoint3d>& pts, std::vector<std::vector<int>>& faces) {
    const uint32_t points = uint32_t(pts.size());
    if (len < 24 || block[0] != 2) return false;
    uint32_t opsLen = le32(block + 4), tableLen = le32(block + 8);
    uint64_t tableAt = 24 + ((uint64_t(opsLen) + 3) & ~uint64_t(3));
    if (opsLen == 0 || tableAt + tableLen > len || tableLen < 4 || opsLen > kMaxCodes) return false;
    m_ops = block + 24;
    m_n = opsLen;
    if (!table(block + tableAt, tableLen)) return false;
    if (!traverse()) return false;
    if (!finish(points, faces)) return false;
    return manifold(faces) && plausible(pts, faces);
  }
  size_t droppedComponents() const { return m_dropped; }

private:
  static uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

  bool table(const uint8_t* t, size_t len) {
    size_t at = 0;
    auto next = [&](uint32_t& v) { if (at + 4 > len) return false; v = le32(t + at); at += 4; return true; };
    uint32_t flags, dummies = 0, patches = 0;
    if (!next(flags)) return false;
    if (flags & 0x07) return false;                          // loops of handles: not written any more
    if ((flags & 0x08) && !next(dummies)) return false;
    if ((flags & 0x10) && !next(patches)) return false;
    if (uint64_t(dummies) + patches > (len - at) / 4 || (patches & 1)) return false;
    if (uint64_t(dummies) + patches / 2 > 3 * uint64_t(m_n) + 2) return false;  // more than there are vertices
    uint64_t id = 0;
    for (uint32_t i = 0; i < dummies; ++i) { uint32_t d; next(d); id += d; m_dummies.push_back(id); }
    id = 0;
    for (uint32_t i = 0; i < patches; i += 2) {
      uint32_t from, to;
      next(from);
      next(to);
      id += from;
      m_patches.emplace_back(id, to);
    }
    return true;
  }

  // For each code position p, the end of the branch that starts there: the first q > p at which the
  // count of S minus E since p reaches -1. One pass from the end, remembering where each level was seen.
  bool branchEnds() {
    std::vector<int64_t> level(m_n + 1);
    for (size_t i = 0; i < m_n; ++i) {
      uint8_t op = m_ops[i];
      if (op > kS) return false;
      level[i + 1] = level[i] + (op == kS) - (op == kE);
    }
    m_end.assign(m_n + 1, 0);
    m_inner.assign(m_n + 1, 0);
    for (size_t i = 0; i < m_n; ++i) m_inner[i + 1] = m_inner[i] + (m_ops[i] == kC);
    std::vector<size_t> seen(2 * m_n + 3, SIZE_MAX);
    const int64_t offset = int64_t(m_n) + 1;
    for (size_t q = m_n + 1; q-- > 0;) {
      int64_t want = level[q] - 1 + offset;
      m_end[q] = want >= 0 ? seen[size_t(want)] : SIZE_MAX;
      seen[size_t(level[q] + offset)] = q;
    }
    return true;
  }

  size_t node(int64_t vertex) {
    m_vertex.push_back(vertex);
    m_next.push_back(0);
    m_prev.push_back(0);
    return m_vertex.size() - 1;
  }
  void link(size_t a, size_t b) { m_next[a] = b; m_prev[b] = a; }
  void triangle(size_t a, size_t b, size_t c) { m_tris.push_back({m_vertex[a], m_vertex[b], m_vertex[c]}); }

  bool traverse() {
    if (!branchEnds()) return false;
    int64_t base = 0;
    uint64_t steps = 0;
    for (size_t start = 0; start < m_n;) {
      size_t end = m_end[start];
      if (end == SIZE_MAX || end <= start) return false;
      int64_t loop = int64_t(end - start) - 2 * int64_t(m_inner[end] - m_inner[start]) + 2;
      if (loop < 2) return false;
      size_t first = m_vertex.size();
      for (int64_t k = 0; k < loop; ++k) node(base + k);
      for (int64_t k = 0; k < loop; ++k) link(first + size_t(k), first + size_t((k + 1) % loop));
      int64_t fresh = base + loop;
      std::vector<size_t> pending;
      size_t g = first;
      bool open = true;
      for (size_t p = start; p < end; ++p) {
        if (!open) return false;
        size_t b = m_next[g];
        switch (m_ops[p]) {
          case kC: {
            size_t v = node(fresh++);
            triangle(g, b, v);
            link(g, v);
            link(v, b);
            g = v;
            break;
          }
          case kL: {
            size_t a = m_prev[g];
            triangle(a, g, b);
            link(a, b);
            g = a;
            break;
          }
          case kR: {
            size_t c = m_next[b];
            triangle(g, b, c);
            link(g, c);
            break;
          }
          case kE:
            triangle(g, b, m_next[b]);
            if (pending.empty()) open = false;
            else { g = pending.back(); pending.pop_back(); }
            break;
          case kS: {
            size_t q = m_end[p + 1];
            if (q == SIZE_MAX || q > end) return false;
            int64_t part = int64_t(q - p - 1) - 2 * int64_t(m_inner[q] - m_inner[p + 1]) + 2;
            if (part < 3) return false;
            steps += uint64_t(part);
            if (steps > kMaxWalk) return false;
            size_t w = b;
            for (int64_t k = 1; k < part; ++k) w = m_next[w];
            triangle(g, b, w);
            size_t after = m_next[w];
            size_t twin = node(m_vertex[w]);
            link(w, b);            // the part after the gate, worked first from the gate w-b
            link(g, twin);         // the rest, from the gate g-w, later
            link(twin, after);
            pending.push_back(g);
            g = w;
            break;
          }
        }
      }
      if (open) return false;
      m_components.push_back(m_tris.size());
      base = fresh;
      start = end;
    }
    m_total = base;
    return true;
  }

  bool finish(uint32_t points, std::vector<std::vector<int>>& faces) {
    if (m_total <= 0 || uint64_t(m_total) != uint64_t(points) + m_dummies.size() + m_patches.size()) return false;
    const size_t total = size_t(m_total);
    std::vector<int64_t> target(total);
    for (int64_t i = 0; i < m_total; ++i) target[size_t(i)] = i;
    std::vector<bool> gone(total, false), dummy(total, false);
    for (uint64_t d : m_dummies) {
      if (d >= uint64_t(m_total)) return false;
      dummy[size_t(d)] = gone[size_t(d)] = true;
    }
    for (const auto& pr : m_patches) {
      if (pr.first >= uint64_t(m_total) || pr.second >= uint64_t(m_total)) return false;
      target[size_t(pr.first)] = int64_t(pr.second);
      gone[size_t(pr.first)] = true;
    }
    std::vector<int> number(total, -1);
    int kept = 0;
    for (int64_t i = 0; i < m_total; ++i)
      if (!gone[size_t(i)]) number[size_t(i)] = kept++;
    if (uint32_t(kept) != points) return false;
    faces.reserve(m_tris.size());
    m_componentHasDummy.assign(m_components.size() + 1, false);
    size_t component = 0;
    for (size_t i = 0; i < m_tris.size(); ++i) {
      const auto& t = m_tris[i];
      while (component < m_components.size() && i >= m_components[component]) ++component;
      bool drop = false;
      std::vector<int> f(3);
      for (int k = 0; k < 3; ++k) {
        int64_t v = t[size_t(k)];
        if (v < 0 || v >= m_total) return false;
        // A patch may lead to another patched vertex or to a dummy.
        for (int hop = 0; hop < 8 && gone[size_t(v)] && !dummy[size_t(v)]; ++hop) v = target[size_t(v)];
        if (dummy[size_t(v)]) drop = true;
        f[size_t(k)] = number[size_t(v)];
      }
      if (drop) {
        m_componentHasDummy[component] = true;
        continue;
      }
      if (f[0] < 0 || f[1] < 0 || f[2] < 0) return false;
      if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) continue;  // collapsed by a patch
      faces.push_back(std::move(f));
      m_faceComponent.push_back(component);
    }
    return true;
  }

  // No edge joins more than two triangles, else the codes were not read as written.
  static bool manifold(const std::vector<std::vector<int>>& faces) {
    std::vector<uint64_t> edges;
    edges.reserve(faces.size() * 3);
    for (const auto& f : faces)
      for (int k = 0; k < 3; ++k) {
        uint64_t a = uint32_t(f[size_t(k)]), b = uint32_t(f[size_t((k + 1) % 3)]);
        edges.push_back(a < b ? a << 32 | b : b << 32 | a);
      }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 2; i < edges.size(); ++i)
      if (edges[i] == edges[i - 2]) return false;
    return true;
  }

  // A component with a filled hole whose triangles are mostly far larger than the shell's usual triangle is
  // numbered otherwise than this reader numbers it: it is left out. (Components without one are often long
  // strips and fans, rightly large.)
  bool plausible(const std::vector<OdGePoint3d>& pts, std::vector<std::vector<int>>& faces) {
    if (faces.empty()) return true;
    std::vector<double> longest(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
      const auto& f = faces[i];
      const OdGePoint3d &a = pts[size_t(f[0])], &b = pts[size_t(f[1])], &c = pts[size_t(f[2])];
      longest[i] = std::max(a.distanceTo(b), std::max(b.distanceTo(c), c.distanceTo(a)));
    }
    std::vector<double> sorted = longest;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const double limit = 6 * sorted[sorted.size() / 2];
    size_t components = m_components.size() + 1;
    std::vector<size_t> all(components, 0), large(components, 0);
    for (size_t i = 0; i < faces.size(); ++i) {
      ++all[m_faceComponent[i]];
      if (longest[i] > limit && m_componentHasDummy[m_faceComponent[i]]) ++large[m_faceComponent[i]];
    }
    std::vector<std::vector<int>> kept;
    kept.reserve(faces.size());
    for (size_t i = 0; i < faces.size(); ++i)
      if (2 * large[m_faceComponent[i]] <= all[m_faceComponent[i]]) kept.push_back(std::move(faces[i]));
    for (size_t p = 0; p < components; ++p) m_dropped += (all[p] && 2 * large[p] > all[p]) ? 1 : 0;
    faces = std::move(kept);
    return true;
  }

  static const size_t kMaxCodes = 1u << 20;  // far above any real shell's
  static const uint64_t kMaxWalk = 64u << 20;

  const uint8_t* m_ops = nullptr;
  size_t m_n = 0;
  std::vector<uint64_t> m_dummies;
  std::vector<std::pair<uint64_t, uint32_t>> m_patches;
  std::vector<size_t> m_end;
  std::vector<size_t> m_inner;
  std::vector<int64_t> m_vertex;
  std::vector<size_t> m_next, m_prev;
  std::vector<std::array<int64_t, 3>> m_tris;
  std::vector<size_t> m_components;     // where each component's triangles end
  std::vector<size_t> m_faceComponent;  // the component of each face made
  std::vector<bool> m_componentHasDummy;
  size_t m_dropped = 0;
  int64_t m_total = 0;
};

// ---------------------------------------------------------------- the scene

struct Item {
  enum Kind { kPolyline, kMesh } kind = kPolyline;
  bool closed = false;
  std::vector<OdGePoint3d> pts;
  std::vector<std::vector<int>> faces;
};

struct Segment {
  OdGeMatrix3d matrix;
  std::vector<Item> items;
  std::vector<size_t> children;        // drawn with this segment
  std::vector<std::string> includes;   // library segments drawn here
};

class Scene {
public:
  Scene() { m_segments.emplace_back(); }

  std::vector<Segment> m_segments;
  std::map<std::string, size_t> m_named;  // segments of absolute name ("?Include Library/...")

  Segment& current() { return m_segments[m_stack.empty() ? 0 : m_stack.back()]; }
  void open(const std::string& name) {
    if (m_segments.size() >= kMaxSegments || m_stack.size() > 4096) throw StreamEnd();
    size_t parent = m_stack.empty() ? 0 : m_stack.back();
    m_segments.emplace_back();
    size_t id = m_segments.size() - 1;
    if (!name.empty() && (name[0] == '?' || name[0] == '/')) {
      // Named library and style segments are drawn only where they are included.
      if (!m_named.count(name)) m_named[name] = id;
    } else {
      m_segments[parent].children.push_back(id);
    }
    m_stack.push_back(id);
  }
  void close() { if (!m_stack.empty()) m_stack.pop_back(); }

private:
  std::vector<size_t> m_stack;
};

class W3dParser {
public:
  explicit W3dParser(Scene& s) : m_scene(s) {}

  // Reads opcodes until the end or the termination; false when it had to stop at something unreadable.
  bool walk(Cursor& c) {
    while (!c.atEnd()) {
      size_t at = c.pos();
      try {
        if (!op(c)) return true;
      } catch (const StreamEnd&) {
        m_stoppedAt = at;
        return false;
      }
    }
    return true;
  }
  size_t stoppedAt() const { return m_stoppedAt; }
  size_t undecodedShells() const { return m_undecoded; }
  size_t droppedComponents() const { return m_droppedComponents; }

private:
  void add(Item&& item) {
    if (++m_items > kMaxItems) throw StreamEnd();
    m_scene.current().items.push_back(std::move(item));
  }
  void curve(std::vector<OdGePoint3d>&& pts, bool closed = false) {
    if (pts.size() < 2) return;
    Item it;
    it.pts = std::move(pts);
    it.closed = closed;
    add(std::move(it));
  }

  void colour(Cursor& c) {
    c.variable();
    uint32_t channels = c.variable();
    // diffuse, specular, mirror, transmission, emission: a colour or a name; gloss and index: reals;
    // environment and bump: names.
    for (uint32_t bit : {0x01u, 0x02u, 0x04u, 0x08u, 0x10u}) if (channels & bit) { uint8_t n = c.u8(); c.skip(n ? n : 3); }
    if (channels & 0x20) c.skip(4);
    if (channels & 0x40) c.skip(4);
    for (uint32_t bit : {0x100u, 0x200u}) if (channels & bit) { uint8_t n = c.u8(); c.skip(n ? n : 3); }
  }

  void matrix(Cursor& c) {
    float m[12];
    for (float& f : m) f = real(c);
    OdGeMatrix3d& t = m_scene.current().matrix;
    t = OdGeMatrix3d();
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) t.entry[col][r] = m[r * 3 + col];
    for (int col = 0; col < 3; ++col) t.entry[col][3] = m[9 + col];
  }

  // One opcode; false at the termination. Throws StreamEnd for what it cannot read.
  bool op(Cursor& c) {
    uint8_t code = c.u8();
    switch (code) {
      case 0x00: return false;
      case ';': while (!c.atEnd() && c.u8() != '\n') {} break;
      case '(': m_scene.open(c.string8()); break;
      case ')': m_scene.close(); break;
      case '<': m_scene.current().includes.push_back(c.string8()); break;
      case '{': c.string8(); break;                              // style segment
      case 'q': case 0x01: case 'Z': case 'z': break;            // tag, pause, compression marks
      case 'I': case 'K': case 'k': case 's': case 'v': c.skip(4); break;
      case 'B': case 'b': { uint8_t type = c.u8(); c.skip(type == 0 ? 24 : 16); break; }
      case '}': case '>': {                                      // view, camera
        uint8_t proj = c.u8();
        c.skip(44 + ((proj & 0x4) ? 4 : 0) + ((proj & 0x8) ? 4 : 0));
        if (code == '}') c.string8();
        break;
      }
      case 'U': c.skip(c.u16()); break;                          // user options
      case 'H': {                                                // heuristics
        uint32_t mask = c.u16();
        if (mask & 0x8000) mask |= uint32_t(c.u16()) << 16;
        uint32_t value = c.u16();
        if (mask & 0x8000) value |= uint32_t(c.u16()) << 16;
        value &= mask;
        if (value & 0x40) c.skip(4);
        if (value & 0x80) c.skip(4);
        if (value & 0x0C) c.skip(1);
        break;
      }
      case '"': colour(c); break;
      case '~': c.variable(); c.skip(3); break;
      case 0x08: c.variable(); c.skip(1); break;
      case 0x09: c.variable(); c.skip(2); break;
      case 0x0A: c.variable(); c.skip(4); break;
      case 0x0B: c.variable(); c.skip(13); break;
      case '%': matrix(c); break;
      case '$': c.skip(48); break;                               // texture matrix
      case 'V': { uint8_t mask = c.u8(); c.u8(); if (mask & 0x80) c.skip(4); break; }
      case '=': case '+': c.skip(4); break;
      case 't': {                                                // texture definition
        c.string8();
        c.string8();
        uint16_t options = c.u16();
        for (int b = 0; b < 10; ++b) if (options & (1u << b)) c.skip(1);
        if (options & 0x800) c.skip(2);
        if (options & 0x400) c.string8();
        break;
      }
      case 0xE0: c.string8(); c.skip(9); break;                  // image reference
      case 'l': { std::vector<OdGePoint3d> p{point(c)}; p.push_back(point(c)); curve(std::move(p)); break; }
      case 'L': case 'G': { uint32_t n = c.u32(); curve(points(c, n), code == 'G'); break; }
      case 'c': case 'C': case 'w': case '\\': {
        OdGePoint3d a = point(c), b = point(c), d = point(c);
        std::vector<OdGePoint3d> pts;
        OdGePoint3d centre;
        if (arcThrough(a, b, d, code == 'C', pts, &centre)) {
          if (code == 'w') pts.push_back(centre);  // a wedge closes through the centre, a chord straight
          curve(std::move(pts), code == 'w' || code == '\\' || code == 'C');
        }
        break;
      }
      case 'E': case 'e': {
        OdGePoint3d ctr = point(c), ma = point(c), mi = point(c);
        double s = 0, e = 1;
        if (code == 'e') { s = real(c); e = real(c); }
        std::vector<OdGePoint3d> pts;
        ellipse(ctr, ma, mi, s, e, pts);
        curve(std::move(pts), code == 'E');
        break;
      }
      case 'N': {
        uint8_t options = c.u8();
        int degree = c.u8();
        uint32_t n = c.u32();
        std::vector<OdGePoint3d> ctrl = points(c, n);
        std::vector<double> weights, knots;
        if (options & 1) for (uint32_t i = 0; i < n; ++i) weights.push_back(real(c));
        if (options & 2) for (uint32_t i = 0; i < n + uint32_t(degree) + 1; ++i) knots.push_back(real(c));
        double s = (options & 4) ? real(c) : 0.0, e = (options & 8) ? real(c) : 1.0;
        std::vector<OdGePoint3d> pts;
        nurbs(degree, ctrl, weights, knots, s, e, pts);
        curve(std::move(pts));
        break;
      }
      case 'S': shell(c); break;
      default: throw StreamEnd();
    }
    return true;
  }

  // Vertex attributes after a shell: normals, texture parameters, colours, each packed; skipped.
  void attributes(Cursor& c) {
    for (int guard = 0; guard < 64; ++guard) {
      uint8_t op = c.u8();
      if (op == 0) return;
      uint8_t scheme = c.u8();
      if (op == 0x03 && scheme == 1) c.skip(24);                 // parameters keep their own bounding box
      if (op == 0x01 || op == 0x03 || op == 0x05 || op == 0x07 || op == 0x09 || op == 0x11 || op == 0x21) {
        c.u8();  // bits per sample
        c.skip(c.u32());
      } else {
        throw StreamEnd();
      }
    }
    throw StreamEnd();
  }

  // Vertices: plain floats, or (quantised) samples of a bounding box, packed most significant bit first.
  static std::vector<OdGePoint3d> shellPoints(Cursor& c, bool quantised) {
    if (!quantised) return points(c, c.u32());
    uint8_t scheme = c.u8();
    uint32_t count = c.u32();
    uint8_t bits = c.u8();
    if (scheme != 1 || bits < 2 || bits > 31 || count > kMaxPoints) throw StreamEnd();
    float box[6];
    for (float& f : box) f = real(c);
    uint64_t totalBits = uint64_t(count) * 3 * bits;
    size_t bytes = size_t((totalBits + 7) / 8);
    c.need(bytes);
    const uint8_t* data = c.here();
    std::vector<OdGePoint3d> pts;
    pts.reserve(count);
    const double top = double((uint64_t(1) << bits) - 1);
    uint64_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
      double xyz[3];
      for (int k = 0; k < 3; ++k) {
        uint32_t v = 0;
        for (uint8_t b = 0; b < bits; ++b, ++at) v = v << 1 | ((data[at >> 3] >> (7 - (at & 7))) & 1u);
        xyz[k] = box[k] + (double(box[k + 3]) - box[k]) * (v / top);
      }
      pts.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    c.skip(bytes);
    return pts;
  }

  void shell(Cursor& c) {
    uint8_t sub = c.u8();
    uint16_t sub2 = (sub & 0x80) ? c.u16() : 0;
    if (sub2 & 0x2) { c.u8(); return; }                        // null shell
    if (!(sub & 0x10)) c.skip(4);                              // refinement of a tagged shell
    if (sub2 & 0x1) throw StreamEnd();                         // collections are not read
    c.u8();                                                    // level of detail
    if (sub & 0x20) { c.skip(24); return; }                    // bounding box only
    if (sub & 0x40) {
      // Connectivity compression: the compressed block (a header of four scheme bytes and five lengths,
      // the traversal codes, the table of dummies and patches, the vertex normals), then the vertices as
      // plain floats.
      c.u8();
      uint32_t len = c.u32();
      c.need(len);
      if (len < 24) throw StreamEnd();
      const uint8_t* block = c.here();
      uint32_t count, opsLen;
      std::memcpy(&count, block + 16, 4);
      std::memcpy(&opsLen, block + 4, 4);
      if (count > kMaxPoints) throw StreamEnd();
      c.skip(len);
      // A table with a bounding box carries the vertices quantised in the block; they are not read.
      uint64_t tableAt = 24 + ((uint64_t(opsLen) + 3) & ~uint64_t(3));
      if (tableAt + 4 <= len && (block[tableAt] & 0x20)) {
        if (sub & 0x08) attributes(c);
        ++m_undecoded;
        return;
      }
      Item it;
      it.kind = Item::kMesh;
      it.pts = points(c, count);
      if (sub & 0x08) attributes(c);
      ConnectivityDecoder decoder;
      if (!decoder.decode(block, len, it.pts, it.faces) || it.faces.empty()) {
        ++m_undecoded;
        return;
      }
      m_droppedComponents += decoder.droppedComponents();
      add(std::move(it));
      return;
    }
    Item it;
    it.pts = shellPoints(c, (sub & 0x01) != 0);
    it.kind = Item::kMesh;
    faces(c, sub, sub2, uint32_t(it.pts.size()), it.faces);
    if (sub & 0x08) attributes(c);
    add(std::move(it));
  }

  static void faces(Cursor& c, uint8_t sub, uint16_t sub2, uint32_t count, std::vector<std::vector<int>>& out) {
    c.u8();                                                    // face compression scheme
    uint32_t flen = c.u32();
    c.u8();                                                    // bits per value
    if (flen > 16 * kMaxPoints) throw StreamEnd();
    bool negative = (sub2 & 0x4) != 0;
    size_t width = negative ? (count >= 32767 ? 4 : count >= 128 ? 2 : 1) : (count >= 65536 ? 4 : count >= 256 ? 2 : 1);
    c.need(size_t(flen) * width);
    std::vector<int> list(flen);
    for (uint32_t i = 0; i < flen; ++i) {
      uint32_t v = width == 1 ? c.u8() : width == 2 ? c.u16() : c.u32();
      list[i] = negative ? (width == 1 ? int(int8_t(v)) : width == 2 ? int(int16_t(v)) : int(int32_t(v))) : int(v);
    }
    bool strips = (sub & 0x04) != 0;
    for (size_t i = 0; i < list.size();) {
      int n = list[i++];
      size_t m = size_t(n < 0 ? -int64_t(n) : n);
      if (m > list.size() - i) throw StreamEnd();
      for (size_t k = 0; k < m; ++k)
        if (list[i + k] < 0 || uint32_t(list[i + k]) >= count) throw StreamEnd();
      if (strips) {
        for (size_t k = 2; k < m; ++k) {
          int a = n < 0 ? list[i] : list[i + k - 2], b = list[i + k - 1], d = list[i + k];
          if (n > 0 && (k & 1)) std::swap(a, b);
          out.push_back({a, b, d});
        }
      } else if (n > 0) {
        out.emplace_back(list.begin() + long(i), list.begin() + long(i + m));
      }  // holes are left out
      i += m;
    }
  }

  Scene& m_scene;
  size_t m_stoppedAt = 0;
  size_t m_items = 0;
  size_t m_undecoded = 0;
  size_t m_droppedComponents = 0;
};

// ---------------------------------------------------------------- entities

class Emitter {
public:
  Emitter(const W3dTarget& t, const Scene& s) : m_t(t), m_scene(s) {
    m_block = t.blockId.openAs<OdDbBlockTableRecord>();
    if (!m_block) throw OdError(eInvalidInput, "no block to read the W3D stream into");
    if (t.database) m_layer = t.database->getLayerZeroId();
  }
  size_t added() const { return m_added; }

  void draw(size_t seg, const OdGeMatrix3d& parent, int depth) {
    if (depth > kMaxIncludeDepth || m_added >= kMaxEntities || ++m_draws > kMaxSegmentDraws) return;
    const Segment& s = m_scene.m_segments[seg];
    OdGeMatrix3d m = parent * s.matrix;
    for (const Item& it : s.items) item(it, m);
    for (size_t child : s.children) draw(child, m, depth + 1);
    for (const auto& name : s.includes) {
      auto found = m_scene.m_named.find(name);
      if (found != m_scene.m_named.end()) draw(found->second, m, depth + 1);
    }
  }

private:
  void item(const Item& it, const OdGeMatrix3d& m) {
    if (it.pts.size() > kMaxEmittedPoints - m_points) { m_added = kMaxEntities; return; }
    m_points += it.pts.size();
    if (it.kind == Item::kMesh) {
      if (it.faces.empty()) return;
      auto pf = odMake<OdDbPolyFaceMesh>();
      pf->flags = OdDbPolylineBase::kPolyface;
      for (const auto& p : it.pts) {
        auto v = odMake<OdDbVertex>();
        v->position = m * p;
        v->flags = OdDbVertex::kMeshVertex | OdDbVertex::k3dVertex;
        pf->ownedVertices.push_back(v);
      }
      for (const auto& f : it.faces) {
        // Faces of more than four vertices are fanned into faces of three or four.
        for (size_t k = 1; k + 1 < f.size(); k += 2) {
          auto rec = odMake<OdDbVertex>();
          rec->flags = OdDbVertex::kFaceRecord;
          rec->faceIndices[0] = f[0] + 1;
          rec->faceIndices[1] = f[k] + 1;
          rec->faceIndices[2] = f[k + 1] + 1;
          rec->faceIndices[3] = k + 2 < f.size() ? f[k + 2] + 1 : 0;
          pf->ownedVertices.push_back(rec);
        }
      }
      pf->meshM = int(it.pts.size());
      pf->meshN = int(pf->ownedVertices.size() - it.pts.size());
      append(pf);
    } else if (it.pts.size() == 2 && !it.closed) {
      auto l = odMake<OdDbLine>();
      l->start = m * it.pts[0];
      l->end = m * it.pts[1];
      append(l);
    } else {
      auto pl = odMake<OdDb3dPolyline>();
      pl->flags = OdDbPolylineBase::k3dPolyline | (it.closed ? OdDbPolylineBase::kClosed : 0);
      for (const auto& p : it.pts) {
        auto v = odMake<OdDbVertex>();
        v->position = m * p;
        v->flags = OdDbVertex::k3dVertex;
        pl->ownedVertices.push_back(v);
      }
      append(pl);
    }
  }

  bool append(const OdDbEntityPtr& e) {
    if (m_added >= kMaxEntities) return false;
    e->setLayer(m_layer);
    m_block->appendOdDbEntity(e);
    ++m_added;
    return true;
  }

  const W3dTarget& m_t;
  const Scene& m_scene;
  OdDbBlockTableRecordPtr m_block;
  OdDbObjectId m_layer;
  size_t m_added = 0;
  size_t m_points = 0;
  size_t m_draws = 0;
};

void note(const W3dTarget& t, const std::string& s) {
  if (t.audit) t.audit->printInfo(OdString::fromUtf8("W3D: " + s));
}

}  // namespace

size_t odReadW3d(const uint8_t* data, size_t size, const W3dTarget& target) {
  if (!data || size < 8 || std::memcmp(data, ";; HSF V", 8) != 0) throw OdError(eInvalidInput, "not a W3D stream");
  Scene scene;
  W3dParser parser(scene);
  // The plain part: comments and file information up to the start of compression.
  Cursor c(data, size);
  bool compressed = false;
  try {
    while (!c.atEnd()) {
      uint8_t code = c.u8();
      if (code == ';') { while (!c.atEnd() && c.u8() != '\n') {} }
      else if (code == 'I') c.skip(4);
      else if (code == 'Z') { compressed = true; break; }
      else { c = Cursor(data, size); break; }
    }
  } catch (const StreamEnd&) {
    note(target, "truncated header");
    return 0;
  }
  std::vector<uint8_t> plain;
  bool complete = true;
  if (compressed) {
    try {
      odInflateZlib(c.here(), c.left(), kMaxStream, plain);
    } catch (const OdError& e) {
      note(target, std::string("compressed data: ") + e.what());  // what was decoded is still read
    }
    Cursor body(plain.data(), plain.size());
    complete = parser.walk(body);
  } else {
    complete = parser.walk(c);
  }
  if (parser.undecodedShells())
    note(target, std::to_string(parser.undecodedShells()) + " shells of compressed connectivity not decoded, not imported");
  if (parser.droppedComponents())
    note(target, std::to_string(parser.droppedComponents()) + " components of compressed shells left out as implausible");
  if (!complete) note(target, "stopped at an opcode it cannot read (offset " + std::to_string(parser.stoppedAt()) + ")");
  Emitter emitter(target, scene);
  emitter.draw(0, target.toTarget, 0);
  return emitter.added();
}
