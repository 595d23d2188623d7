/*
 * Turns the bytes of a compiled shape font into glyphs made of strokes, and finds and shares such
 * fonts across the process. The parser tells three kinds of font apart by the signature text and
 * records, for each shape code, where its definition lies in the retained bytes. Shapes are not
 * run at that point: the first request for a glyph interprets its commands and caches the result
 * under the font's mutex. Name lookup works in two steps, name to path and then path to font, each
 * with its own map behind one shared lock. Failed lookups are remembered as well as successful
 * ones.
 */
#include "kit/gs/GiShxFont.h"
#include "kit/HostAppServices.h"
#include "kit/dxf/CodePage.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Tested between commands, so a single command may carry the count past this limit.
constexpr size_t kMaxPointsPerGlyph = 100000;

// The sixteen directions of a vector byte: unit steps along the axes and diagonals, half steps between.
const double kDirX[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
const double kDirY[16] = {0, 0.5, 1, 1, 1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5};

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
}  // namespace

// Runs the command bytes of a shape, collecting strokes.
class OdGiShxFont::Interpreter {
public:
  Interpreter(const OdGiShxFont& f, Glyph& g, bool vertical) : m_f(f), m_g(g), m_vertical(vertical) {}

  // Entry point for the outermost shape. An unknown code collects nothing. Running out of operand
  // bytes stops the shape but keeps the strokes gathered so far.
  void run(uint32_t code, int depth) {
    auto it = m_f.m_index.find(code);
    if (it == m_f.m_index.end() || depth > kMaxSubshapeDepth) return;
    size_t p = it->second.begin, end = it->second.end;
    while (p < end && m_commands < kMaxCommands && m_points < kMaxPointsPerGlyph) {
      ++m_commands;
      if (!command(p, end, depth, true)) break;
    }
  }
  // Must follow run(): it stores the stroke still being collected, and the place where the pen
  // came to rest becomes the advance to the next character.
  void finish() {
    endStroke();
    m_g.advance = OdGeVector2d(m_pos.x, m_pos.y);
  }

private:
  // Advances p on success alone. It checks both the shape's own end and the end of the font data,
  // and callers take false as the end of the shape.
  bool byte(size_t& p, size_t end, uint8_t& out) const {
    if (p >= end || p >= m_f.m_data.size()) return false;
    out = m_f.m_data[p++];
    return true;
  }
  // Reads the byte as two's complement, so 0xFE gives -2.
  bool sbyte(size_t& p, size_t end, double& out) const {
    uint8_t b;
    if (!byte(p, end, b)) return false;
    out = double(int8_t(b));
    return true;
  }
  // m_scale follows the scale commands of the shape; m_sx and m_sy are the stretch of the box
  // around an extended subshape and may differ from each other.
  OdGeVector2d scaled(double dx, double dy) const { return OdGeVector2d(dx * m_scale * m_sx, dy * m_scale * m_sy); }

  // A lone point is no line and is dropped. The clear() also puts the vector back in a known state
  // after it has been moved from.
  void endStroke() {
    if (m_stroke.size() >= 2) m_g.strokes.push_back(std::move(m_stroke));
    m_stroke.clear();
  }
  // The start point is added just before the first drawn segment, so moves with the pen up leave
  // no empty strokes. The position changes even when nothing is drawn, which skipped commands
  // depend on.
  void lineTo(const OdGePoint2d& q, bool draw) {
    if (draw && m_pen) {
      if (m_stroke.empty()) m_stroke.push_back(m_pos);
      m_stroke.push_back(q);
      ++m_points;
    }
    m_pos = q;
  }
  void moveBy(const OdGeVector2d& d, bool draw) { lineTo(m_pos + d, draw); }
  // Arc about the centre from angle a0 by the signed sweep; radius in unscaled shape units.
  void arc(double r, double a0, double sweep, bool draw) {
    if (!(r > 0) || !std::isfinite(sweep)) return;
    // The pen is taken to stand on the arc at angle a0, and the centre is worked back from there.
    // Offsets go through scaled(), so unequal box factors turn the circle into an ellipse.
    OdGeVector2d toStart = scaled(r * std::cos(a0), r * std::sin(a0));
    OdGePoint2d c = m_pos - toStart;
    // 32 segments to a full turn and at least two: a quarter circle gets 0.25 * 32 = 8.
    int n = std::max(2, int(std::ceil(std::fabs(sweep) / (2 * kPi) * 32)));
    for (int i = 1; i <= n; ++i) {
      double a = a0 + sweep * i / n;
      lineTo(c + scaled(r * std::cos(a), r * std::sin(a)), draw);
    }
  }
  void bulgeTo(double dx, double dy, double bulge, bool draw) {
    OdGeVector2d chord = scaled(dx, dy);
    // A straight segment is handled here because the radius below divides by the sine of the
    // angle, and the unit vector by the chord length; both would be zero.
    if (bulge == 0 || chord.length() <= 0) { moveBy(chord, draw); return; }
    double b = bulge / 127.0;  // sagitta over half the chord
    // b is the tangent of a quarter of the arc's angle. Bulge 127 gives b = 1 and theta = pi, a
    // half circle: r is then d / 2 and h about 0, so the centre falls on the middle of the chord.
    double theta = 4 * std::atan(b);
    OdGePoint2d a = m_pos, e = m_pos + chord;
    double d = chord.length();
    double r = d / (2 * std::sin(std::fabs(theta) / 2));
    OdGePoint2d mid(a.x + chord.x / 2, a.y + chord.y / 2);
    OdGeVector2d u(chord.x / d, chord.y / d), left(-u.y, u.x);
    double h = r * std::cos(theta / 2);
    // A positive bulge runs counterclockwise, with its centre to the left of the chord; a negative
    // one mirrors this. The chord was scaled beforehand, so unlike in arc() the curve stays
    // circular inside a stretched box.
    OdGePoint2d c = mid + left * (b > 0 ? h : -h);
    double a0 = std::atan2(a.y - c.y, a.x - c.x);
    int n = std::max(2, int(std::ceil(std::fabs(theta) / (2 * kPi) * 32)));
    for (int i = 1; i < n; ++i) {
      double t = a0 + theta * i / n;
      lineTo(OdGePoint2d(c.x + r * std::cos(t), c.y + r * std::sin(t)), draw);
    }
    // The last point is the exact chord end and not a computed one, so rounding does not build up
    // over a chain of arcs.
    lineTo(e, draw);
  }

  // One command at p. draw=false moves without drawing (the vertical-only commands skipped).
  bool command(size_t& p, size_t end, int depth, bool draw) {
    // Returns false at the end of the shape or when operands run out; otherwise p is left on the
    // next command, which a skipped command needs as much as a drawn one.
    uint8_t c;
    if (!byte(p, end, c)) return false;
    // The high four bits are the length and the low four the direction: 0x42 is length 4 in
    // direction 2, a move by (4, 4).
    if (c >= 0x10) {
      double len = c >> 4;
      moveBy(scaled(kDirX[c & 15] * len, kDirY[c & 15] * len), draw);
      return true;
    }
    switch (c) {
      case 0: return false;  // end of shape
      // A skipped command leaves the pen state alone, so case 14 has no need to restore it.
      case 1: if (draw) { m_pen = true; } return true;
      case 2: if (draw) { endStroke(); m_pen = false; } return true;
      case 3: case 4: {
        uint8_t f;
        if (!byte(p, end, f)) return false;
        if (f == 0) return true;
        double ns = c == 3 ? m_scale / f : m_scale * f;
        // A result outside this range is ignored and the old scale stays, so repeated scaling can
        // reach neither zero nor infinity.
        if (ns > 1e-6 && ns < 1e6) m_scale = ns;
        return true;
      }
      // Saves the position alone, not the scale or the pen state.
      case 5:
        if (m_stack.size() < size_t(kMaxStack)) m_stack.push_back(m_pos);
        return true;
      case 6:
        if (!m_stack.empty()) {
          OdGePoint2d q = m_stack.back();
          m_stack.pop_back();
          // The stroke ends before the jump; otherwise the next segment would join on to points
          // from before it.
          if (draw) endStroke();
          m_pos = q;
        }
        return true;
      case 7: return subshape(p, end, depth, draw);
      case 8: {
        double dx, dy;
        if (!sbyte(p, end, dx) || !sbyte(p, end, dy)) return false;
        moveBy(scaled(dx, dy), draw);
        return true;
      }
      case 9:
        for (;;) {
          double dx, dy;
          if (!sbyte(p, end, dx) || !sbyte(p, end, dy)) return false;
          if (dx == 0 && dy == 0) return true;
          moveBy(scaled(dx, dy), draw);
          // Each pair counts as a command, because the loop in run() sees the whole list as one.
          if (++m_commands > kMaxCommands) return false;
        }
      case 10: {  // octant arc: radius, then direction bit, start octant, octant count (0: full circle)
        uint8_t r, s;
        if (!byte(p, end, r) || !byte(p, end, s)) return false;
        double dir = (s & 0x80) ? -1 : 1;
        // Example: 0x12 starts at octant 1 (45 degrees) and covers two octants, ending at 135
        // degrees. With the top bit set it would run clockwise to -45 degrees.
        int start = (s >> 4) & 7, n = s & 7;
        if (n == 0) n = 8;
        arc(r, start * kPi / 4, dir * n * kPi / 4, draw);
        return true;
      }
      case 11: {  // fractional arc: start and end offsets in 1/256 octant, 16-bit radius, octant byte
        uint8_t so, eo, rh, rl, s;
        if (!byte(p, end, so) || !byte(p, end, eo) || !byte(p, end, rh) || !byte(p, end, rl) || !byte(p, end, s)) return false;
        double dir = (s & 0x80) ? -1 : 1;
        int start = (s >> 4) & 7, n = s & 7;
        if (n == 0) n = 8;
        double oct = kPi / 4;
        double a0 = start * oct + dir * so * oct / 256;
        // The end offset counts within the last octant, hence n - 1; zero means that octant is
        // covered whole. With start 0, n = 2 and eo = 128 the end is 45 + 22.5 = 67.5 degrees;
        // with eo = 0 it is 90.
        double a1 = eo == 0 ? (start + dir * n) * oct : (start + dir * (n - 1)) * oct + dir * eo * oct / 256;
        double sweep = a1 - a0;
        // Within one octant the end offset can lie before the start offset. With so = 200, eo =
        // 100 and n = 1 the difference is about -17.6 degrees, so a full turn is added and the arc
        // goes the long way round, about 342.4.
        if (sweep * dir <= 0) sweep += dir * 2 * kPi;
        arc(rh * 256.0 + rl, a0, sweep, draw);
        return true;
      }
      case 12: {
        double dx, dy, b;
        if (!sbyte(p, end, dx) || !sbyte(p, end, dy) || !sbyte(p, end, b)) return false;
        bulgeTo(dx, dy, b, draw);
        return true;
      }
      case 13:
        for (;;) {
          double dx, dy, b;
          if (!sbyte(p, end, dx) || !sbyte(p, end, dy)) return false;
          // The closing pair has no bulge byte, so it must be recognised before the third byte is
          // read.
          if (dx == 0 && dy == 0) return true;
          if (!sbyte(p, end, b)) return false;
          bulgeTo(dx, dy, b, draw);
          if (++m_commands > kMaxCommands) return false;
        }
      case 14: {  // the next command is for vertical text only: horizontal text skips it
        if (m_vertical) return true;
        // Commands have different lengths, so the next one is run without drawing to step p over
        // it. Position, scale and stack change even then and are put back afterwards. A false
        // result, such as from command 0, still ends the shape.
        OdGePoint2d pos = m_pos;
        double scale = m_scale;
        auto stack = m_stack;
        bool ok = command(p, end, depth, false);
        m_pos = pos;
        m_scale = scale;
        m_stack = std::move(stack);
        return ok;
      }
      default: return true;  // 15: unused
    }
  }

  // The size of the operand depends on the kind of font: two bytes for kUnifont, one for the
  // others, and six more when a kBigFont code is zero. All of it is consumed before any early
  // return, so p ends on the next command.
  bool subshape(size_t& p, size_t end, int depth, bool draw) {
    uint8_t a;
    if (!byte(p, end, a)) return false;
    uint32_t code = a;
    double sx = 1, sy = 1;
    bool extended = false;
    OdGePoint2d origin;
    if (m_f.m_kind == kUnifont) {
      uint8_t b;
      if (!byte(p, end, b)) return false;
      code = (uint32_t(a) << 8) | b;
    } else if (m_f.m_kind == kBigFont && a == 0) {
      // extended form: 16-bit primitive, its origin and the box it is scaled into
      uint8_t hi, lo, x, y, w, h;
      if (!byte(p, end, hi) || !byte(p, end, lo) || !byte(p, end, x) || !byte(p, end, y) || !byte(p, end, w) || !byte(p, end, h)) return false;
      code = (uint32_t(hi) << 8) | lo;
      double ref = m_f.m_above > 0 ? m_f.m_above : 1;
      // With m_above at 8, a box 4 wide and 8 high gives factors 0.5 and 1.
      sx = w / ref;
      sy = h / ref;
      // Computed before the box factors are multiplied in, since the offset is in the units of the
      // calling shape.
      origin = m_pos + scaled(x, y);
      extended = true;
    }
    if (!draw) return true;  // a skipped subshape moves nothing we can know without drawing it
    // Scale and box factors are restored after the subshape, but position, pen state and position
    // stack carry over, so the caller goes on from where the subshape ended.
    double scale = m_scale, osx = m_sx, osy = m_sy;
    if (extended) {
      endStroke();
      m_pos = origin;
      m_sx *= sx;
      m_sy *= sy;
    }
    auto it = m_f.m_index.find(code);
    if (it != m_f.m_index.end() && depth < kMaxSubshapeDepth) {
      size_t q = it->second.begin, qend = it->second.end;
      // The counters belong to the whole glyph, so nested subshapes cannot multiply the work. A
      // false here ends just the subshape; the caller continues.
      while (q < qend && m_commands < kMaxCommands && m_points < kMaxPointsPerGlyph) {
        ++m_commands;
        if (!command(q, qend, depth + 1, true)) break;
      }
    }
    m_scale = scale;
    m_sx = osx;
    m_sy = osy;
    return true;
  }

  const OdGiShxFont& m_f;
  Glyph& m_g;
  bool m_vertical = false;
  OdGePoint2d m_pos;
  // The pen starts down, so a shape draws without needing command 1 first.
  bool m_pen = true;
  double m_scale = 1, m_sx = 1, m_sy = 1;
  std::vector<OdGePoint2d> m_stack;
  std::vector<OdGePoint2d> m_stroke;
  size_t m_commands = 0, m_points = 0;
};

// Offsets refer to m_data, which must already hold the file. A definition starting at 100 with a
// one-letter name has its zero at 101 and its commands from 102. When a code occurs twice the
// first definition is kept, though the result is still true.
bool OdGiShxFont::addEntry(uint32_t code, size_t defBegin, size_t defEnd) {
  if (defBegin >= defEnd || defEnd > m_data.size()) return false;
  // the definition starts with the shape's name, ended by a zero byte
  const uint8_t* b = m_data.data() + defBegin;
  const void* z = std::memchr(b, 0, defEnd - defBegin);
  if (!z) return false;
  size_t spec = defBegin + size_t(static_cast<const uint8_t*>(z) - b) + 1;
  if (!m_index.count(code)) m_index[code] = Entry{uint32_t(spec), uint32_t(defEnd), uint32_t(defBegin)};
  return true;
}

// Returns null, with the reason in error when given, if the header is unusable or no shape was
// indexed. A list of shapes that breaks off is accepted with the shapes before the break.
std::shared_ptr<OdGiShxFont> OdGiShxFont::parse(std::vector<uint8_t> bytes, std::string* error) {
  auto fail = [&](const char* why) -> std::shared_ptr<OdGiShxFont> {
    if (error) *error = why;
    return nullptr;
  };
  const size_t n = bytes.size();
  size_t sigEnd = 0;
  for (size_t i = 0; i < std::min<size_t>(n, 64); ++i)
    if (bytes[i] == 0x1A) { sigEnd = i + 1; break; }
  if (sigEnd == 0) return fail("no shape file signature");
  std::string sig(bytes.begin(), bytes.begin() + long(sigEnd));
  if (sig.compare(0, 11, "AutoCAD-86 ") != 0) return fail("no shape file signature");
  auto font = std::make_shared<OdGiShxFont>();
  // The bytes move in before any addEntry() call, which searches m_data for names. From here on d
  // and n describe m_data, which must not be resized.
  font->m_data = std::move(bytes);
  const uint8_t* d = font->m_data.data();
  size_t p = sigEnd;
  if (sig.find("unifont") != std::string::npos) {
    font->m_kind = kUnifont;
    if (p + 6 > n) return fail("truncated header");
    uint32_t count = le32(d + p);
    size_t infoLen = le16(d + p + 4);
    p += 6;
    if (p + infoLen > n) return fail("truncated font description");
    // The font description is stored as code 0, where readFontInfo() looks for the name and
    // heights.
    font->addEntry(0, p, p + infoLen);
    p += infoLen;
    // the count may or may not include the description; an entry past the data ends the loop anyway
    for (uint32_t i = 1; i <= count && p + 4 <= n; ++i) {
      uint32_t code = le16(d + p);
      size_t len = le16(d + p + 2);
      p += 4;
      if (p + len > n) break;  // truncated: keep the shapes before
      font->addEntry(code, p, p + len);
      p += len;
    }
  } else if (sig.find("bigfont") != std::string::npos) {
    font->m_kind = kBigFont;
    // header: a 16-bit size word, the number of index entries and of lead-byte ranges; then the ranges
    // (first and last byte) and the index (code, length, file offset). Writers that omit the size word
    // are read too: the layout whose index holds more sound entries wins.
    auto layout = [&](size_t at, OdGiShxFont* into) -> size_t {
      // Called with a null font this merely counts; the chosen layout is then run again to fill
      // the font. So a wrong guess leaves no ranges or entries behind.
      if (at + 4 > n) return 0;
      size_t entries = le16(d + at), ranges = le16(d + at + 2);
      size_t q = at + 4;
      if (ranges > 256 || q + ranges * 4 > n) return 0;
      for (size_t i = 0; i < ranges; ++i, q += 4)
        if (into) into->m_leadRanges.emplace_back(le16(d + q), le16(d + q + 2));
      if (q + entries * 8 > n) entries = (n - q) / 8;
      size_t sound = 0;
      for (size_t i = 0; i < entries; ++i, q += 8) {
        uint32_t code = le16(d + q);
        size_t len = le16(d + q + 2), off = le32(d + q + 4);
        // A sound entry has a length, lies inside the file and contains the zero byte that ends a
        // name. Testing off first keeps n - off from wrapping round.
        if (len == 0 || off >= n || len > n - off || !std::memchr(d + off, 0, len)) continue;
        ++sound;
        if (into) into->addEntry(code, off, off + len);
      }
      return sound;
    };
    size_t withSize = layout(p + 2, nullptr), without = layout(p, nullptr);
    // On a tie the layout with the size word is taken.
    layout(withSize >= without ? p + 2 : p, font.get());
  } else if (sig.find("shapes") != std::string::npos) {
    font->m_kind = kShapes;
    if (p + 6 > n) return fail("truncated header");
    size_t count = le16(d + p + 4);
    p += 6;
    if (p + count * 4 > n) return fail("truncated shape index");
    // Definitions lie back to back after the index, in index order, without offsets of their own:
    // after lengths 20 and 35 the third begins at data + 55.
    size_t data = p + count * 4;
    for (size_t i = 0; i < count; ++i) {
      uint32_t code = le16(d + p + i * 4);
      size_t len = le16(d + p + i * 4 + 2);
      if (data + len > n) break;  // truncated: keep the shapes before
      font->addEntry(code, data, data + len);
      data += len;
    }
  } else {
    return fail("unknown shape file kind");
  }
  if (font->m_index.empty()) return fail("no shapes");
  font->readFontInfo();
  return font;
}

// Needs the entry for code 0 and leaves the defaults without it. The bytes after the name are the
// height above, the depth below and the modes. m_above is also the reference size for boxes of
// extended subshapes, so a zero is not allowed to replace it.
void OdGiShxFont::readFontInfo() {
  auto it = m_index.find(0);
  if (it == m_index.end()) return;
  size_t spec = it->second.begin;
  std::string name(m_data.begin() + long(it->second.name), m_data.begin() + long(spec - 1));
  m_fontName = OdString(name);
  if (it->second.end >= spec + 2) {
    double above = m_data[spec], below = m_data[spec + 1];
    if (above > 0) m_above = above;
    m_below = below;
    if (it->second.end >= spec + 3) m_modes = m_data[spec + 2];
  }
}

// Null for a code the font does not have. Horizontal and vertical results are cached apart because
// command 14 makes them differ. Each glyph has its own allocation, so the returned pointer stays
// valid as the cache grows; the font owns it.
const OdGiShxFont::Glyph* OdGiShxFont::glyph(uint32_t code, bool vertical) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto& cache = vertical ? m_verticalGlyphs : m_glyphs;
  auto g = cache.find(code);
  if (g != cache.end()) return g->second.get();
  if (!m_index.count(code)) return nullptr;
  auto glyph = std::make_unique<Glyph>();
  Interpreter in(*this, *glyph, vertical);
  in.run(code, 0);
  in.finish();
  const Glyph* out = glyph.get();
  cache[code] = std::move(glyph);
  return out;
}

bool OdGiShxFont::isLeadByte(unsigned b) const {
  for (const auto& r : m_leadRanges)
    if (b >= r.first && b <= r.second) return true;
  return false;
}

std::vector<uint32_t> OdGiShxFont::codes() const {
  std::vector<uint32_t> out;
  // Code 0 is left out because it holds the font description, not a character.
  for (const auto& kv : m_index) if (kv.first) out.push_back(kv.first);
  return out;
}

// Zero means that the font has no shape for the character. The lock below is not recursive, so
// this must not be called with m_mutex held.
uint32_t OdGiShxFont::codeOf(wchar_t c, int codePage) const {
  uint32_t u = uint32_t(c);
  if (m_kind == kUnifont) return has(u) ? u : 0;
  if (m_kind == kShapes) {
    if (u < 256 && has(u)) return u;
    // These fonts may keep the degree, plus-minus and diameter signs at 127 to 129. The
    // character's own code was tried first, so a font with a shape at 0xB0 uses that one.
    if (u == 0xB0 && has(127)) return 127;
    if (u == 0xB1 && has(128)) return 128;
    if ((u == 0x2300 || u == 0x2205 || u == 0xD8 || u == 0xF8) && has(129)) return 129;
    // an 8-bit font in the drawing's code page
    if (const uint16_t* upper = u >= 0x80 ? odSingleByteTable(codePage) : nullptr)
      for (unsigned b = 0; b < 128; ++b)
        if (upper[b] == u) return has(b + 128) ? b + 128 : 0;
    return 0;
  }
  // big font: single bytes below the lead ranges are themselves; the rest map through the code page
  if (u < 0x80) return has(u) ? u : 0;
  // The reverse map is built on first use for each code page, inside a const method that several
  // threads may call.
  std::lock_guard<std::mutex> lock(m_mutex);
  auto& map = m_bigMaps[codePage];
  if (map.empty()) {
    map[0] = 0;  // marks the map as built
    for (const auto& kv : m_index) {
      if (kv.first < 0x100) continue;
      // The high byte leads: code 0x8140 becomes the bytes 0x81 0x40. Codes that do not decode to
      // exactly one character are left out, and when two give the same character the first one met
      // stays.
      char two[2] = {char(kv.first >> 8), char(kv.first & 0xFF)};
      std::wstring w = odDecodeBytes(std::string_view(two, 2), codePage);
      if (w.size() == 1 && w[0] != 0xFFFD) map.emplace(w[0], kv.first);
    }
  }
  auto it = map.find(c);
  return it == map.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------------------

namespace {
struct CacheState {
  std::mutex mutex;
  std::map<std::wstring, std::shared_ptr<const OdGiShxFont>> byPath;   // null: missing or damaged
  std::map<std::wstring, OdString> resolved;                            // search key -> path ("" when not found)
  // Held but not owned: nothing here deletes it, so the object must stay alive until it is
  // replaced.
  OdDbHostAppServices* services = nullptr;
};
CacheState& cache() {
  static CacheState s;
  return s;
}
std::wstring lower(const OdString& s) {
  std::wstring w = s.str();
  for (auto& c : w) c = odFoldCase(c);
  return w;
}
// A dot counts when it comes after the last slash of either kind, so "fonts.d/txt" has no
// extension.
bool hasExtension(const OdString& name) {
  int slash = std::max(name.reverseFind(L'/'), name.reverseFind(L'\\'));
  return name.reverseFind(L'.') > slash;
}
}  // namespace

// Judges by the ending of the name, ignoring case; the file is not opened.
bool OdGiShxFontCache::isTrueTypeName(const OdString& name) {
  std::wstring w = lower(name);
  auto ends = [&](const wchar_t* e) { size_t l = std::wcslen(e); return w.size() >= l && w.compare(w.size() - l, l, e) == 0; };
  return ends(L".ttf") || ends(L".ttc") || ends(L".otf");
}

std::shared_ptr<const OdGiShxFont> OdGiShxFontCache::load(const OdString& path, const OdDbDatabase* db) {
  if (path.isEmpty()) return nullptr;
  auto& c = cache();
  std::wstring key = lower(path);
  // Read by one thread at a time, which finds it loaded when another read it meanwhile.
  std::lock_guard<std::recursive_mutex> host(hostCalls());
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.byPath.find(key);
    if (it != c.byPath.end()) return it->second;
  }
  std::shared_ptr<const OdGiShxFont> font;
  try {
    (void)db;
    OdDbHostAppServices* svc = hostServices();
    OdDbSystemServices fallback;
    OdDbSystemServices* sys = svc && svc->systemServices() ? svc->systemServices() : &fallback;
    OdStreamBufPtr s = sys->createFile(path);
    std::vector<uint8_t> bytes;
    if (s) {
      uint64_t len = s->length();
      // A file that is empty, or of 64 MB or more, leaves bytes empty; parsing then fails and null
      // is cached.
      if (len > 0 && len < (64u << 20)) {
        bytes.resize(size_t(len));
        s->seek(0);
        // Cuts the buffer to what was really read, so a short read does not leave zeros at the end
        // to be parsed.
        bytes.resize(s->getBytes(bytes.data(), bytes.size()));
      }
    }
    font = OdGiShxFont::parse(std::move(bytes));
  } catch (const std::exception&) {
    font = nullptr;
  }
  std::lock_guard<std::mutex> lock(c.mutex);
  // Null is stored too, so a missing or damaged file is not read again until clear().
  c.byPath[key] = font;
  return font;
}

std::shared_ptr<const OdGiShxFont> OdGiShxFontCache::find(const OdString& name, const OdDbDatabase& db, int hint) {
  if (name.isEmpty() || isTrueTypeName(name)) return nullptr;
  auto& c = cache();
  OdDbHostAppServices* host = hostServices();
  // The hint, the drawing's file name and the host can each change which file is found, so all are
  // part of the key.
  std::wstring key = lower(name) + L"|" + std::to_wstring(hint) + L"|" + lower(db.getFilename()) + L"|" +
                     std::to_wstring(reinterpret_cast<uintptr_t>(host));
  OdString path;
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.resolved.find(key);
    if (it != c.resolved.end()) { path = it->second; known = true; }
  }
  if (!known) {
    OdDbHostAppServices plain;
    OdDbHostAppServices* svc = host ? host : &plain;
    auto hintOf = static_cast<OdDbHostAppServices::FindFileHint>(hint);
    try {
      std::lock_guard<std::recursive_mutex> hostLock(hostCalls());
      OdDbDatabase* mdb = const_cast<OdDbDatabase*>(&db);
      // For a name without an extension the .shx form is tried first: "txt" looks for "txt.shx"
      // and then for "txt".
      if (!hasExtension(name)) path = svc->findFile(name + L".shx", mdb, hintOf);
      if (path.isEmpty()) path = svc->findFile(name, mdb, hintOf);
    } catch (const std::exception&) {
      path = OdString();
    }
    std::lock_guard<std::mutex> lock(c.mutex);
    // An empty path is stored as well, which spares a repeated search for a font that was not
    // found.
    c.resolved[key] = path;
  }
  return path.isEmpty() ? nullptr : load(path, &db);
}

void OdGiShxFontCache::setHostServices(OdDbHostAppServices* services) {
  auto& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  // Paths found by another host may no longer hold, so they are dropped. Loaded fonts stay, being
  // keyed by path alone.
  if (c.services != services) c.resolved.clear();
  c.services = services;
}

OdDbHostAppServices* OdGiShxFontCache::hostServices() {
  auto& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.services;
}

// Recursive, so a host call that comes back into this cache on the same thread does not block
// itself.
std::recursive_mutex& OdGiShxFontCache::hostCalls() {
  static std::recursive_mutex m;
  return m;
}

// Fonts still in use survive through their shared pointers; the host services stay set.
void OdGiShxFontCache::clear() {
  auto& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.byPath.clear();
  c.resolved.clear();
}
