/*
 * Draws into a top-down RGB buffer of three bytes a pixel, saves it as PNG or PPM, and decodes,
 * caches and blends the raster images placed in it. beginFrame must come first: it sizes and fills
 * the buffer and resets the clip, which the drawing calls then obey as a whole-pixel box plus an
 * optional mask. Polygons, polygon clips and images test pixel centres with the even-odd rule,
 * while lines are stepped pixel by pixel. An image goes from the cache to decoded 0xAARRGGBB
 * pixels, is blended over a copy of the frame below it, and comes back through plot.
 */
#include "kit/gs/GsRasterDevice.h"
#include <cstring>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#ifdef _WIN32
#include <filesystem>
#endif

void OdGsRasterTarget::beginFrame(long width, long height, ODCOLORREF background) {
  // Each side is held to 0-16384, which bounds the buffer at about 805 MB. A negative size gives
  // an empty frame.
  m_w = std::max(0L, std::min(width, 16384L));
  m_h = std::max(0L, std::min(height, 16384L));
  m_bg = background;
  // One row of the background, then copies of it: a frame starts as fast as memory fills.
  const size_t row = size_t(m_w) * 3;
  m_rgb.resize(row * size_t(m_h));
  for (size_t i = 0; i < row; i += 3) {
    m_rgb[i] = uint8_t(ODGETRED(background)); m_rgb[i + 1] = uint8_t(ODGETGREEN(background)); m_rgb[i + 2] = uint8_t(ODGETBLUE(background));
  }
  for (long y = 1; y < m_h; ++y) std::memcpy(&m_rgb[size_t(y) * row], m_rgb.data(), row);
  setClip(0, 0, double(m_w), double(m_h));
}

namespace {
// The first whole pixel at or after v, within [0, limit]; NaN counts as 0.
long pixelAtOrAfter(double v, long limit) {
  // Written as a negated comparison so that NaN also lands here. The limit is tested before the
  // cast because converting a double too large for long is undefined.
  if (!(v > 0)) return 0;
  return v >= double(limit) ? limit : long(std::ceil(v));
}

// floor for values well inside the range of long (clipped device coordinates).
inline long floorToLong(double v) {
  // The cast truncates toward zero, so -0.5 becomes 0 and the comparison then corrects it to -1.
  // Without that, pixels just left of the frame would fold onto column 0.
  long i = long(v);
  return v < double(i) ? i - 1 : i;
}
}  // namespace

void OdGsRasterTarget::setClip(double l, double t, double r, double b) {
  // A new box drops any polygon mask, so a polygon clip has to be set after the box it refines.
  m_mask.clear();
  m_cl = std::max(0.0, l); m_ct = std::max(0.0, t);
  m_cr = std::min(double(m_w), r); m_cb = std::min(double(m_h), b);
  // x >= ceil(left - 0.5) and x < right, as a whole-pixel range
  m_px0 = pixelAtOrAfter(m_cl - 0.5, m_w); m_px1 = pixelAtOrAfter(m_cr, m_w);
  // A box from 2.6 to 5.2 lets 3, 4 and 5 through: ceil(2.1) is 3, and ceil(5.2) is 6, which is
  // exclusive.
  m_py0 = pixelAtOrAfter(m_ct - 0.5, m_h); m_py1 = pixelAtOrAfter(m_cb, m_h);
}

ODCOLORREF OdGsRasterTarget::pixel(long x, long y) const {
  if (x < 0 || y < 0 || x >= m_w || y >= m_h) return m_bg;
  size_t i = (size_t(y) * size_t(m_w) + size_t(x)) * 3;
  return ODRGB(m_rgb[i], m_rgb[i + 1], m_rgb[i + 2]);
}

inline void OdGsRasterTarget::plot(long x, long y, ODCOLORREF c) {
  // The clip range never reaches beyond the frame, so this test also keeps the buffer index in
  // bounds. An empty mask means that only the box clips.
  if (x < m_px0 || x >= m_px1 || y < m_py0 || y >= m_py1) return;
  const size_t k = size_t(y) * size_t(m_w) + size_t(x);
  if (!m_mask.empty() && !m_mask[k]) return;
  uint8_t* d = &m_rgb[k * 3];
  d[0] = uint8_t(ODGETRED(c)); d[1] = uint8_t(ODGETGREEN(c)); d[2] = uint8_t(ODGETBLUE(c));
}

void OdGsRasterTarget::line(OdGePoint2d a, OdGePoint2d b, const OdGsDrawStyle& s, double& dashRun) {
  // Infinite or NaN ends are dropped here because the clipping and the casts below need finite
  // numbers.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  // clip to the clip box grown by the pen first so that huge coordinates cost nothing
  double g = s.widthPx + 1;
  double x0 = m_cl - g, y0 = m_ct - g, x1 = m_cr + g, y1 = m_cb + g;
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  // Both ends inside leave the whole segment (0 and 1 exactly, as the clip below would find).
  const bool inside = a.x >= x0 && a.x <= x1 && b.x >= x0 && b.x <= x1 && a.y >= y0 && a.y <= y1 && b.y >= y0 && b.y <= y1;
  if (!inside) {
    // Parametric clipping against the four sides: a negative p enters the box and raises t0, a
    // positive one leaves it and lowers t1, and zero runs parallel and is rejected when outside.
    // With the left side at -2, a line from x = -100 to 100 gives -98 / -200, so it starts at t =
    // 0.49.
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) { if (q[i] < 0) return; continue; }
      double r = q[i] / p[i];
      if (p[i] < 0) { if (r > t1) return; t0 = std::max(t0, r); }
      else { if (r < t0) return; t1 = std::min(t1, r); }
    }
  }
  OdGePoint2d c0(a.x + dx * t0, a.y + dy * t0), c1(a.x + dx * t1, a.y + dy * t1);
  double ax = std::fabs(c1.x - c0.x), ay = std::fabs(c1.y - c0.y);
  // The longer axis sets the step count, so neighbouring samples are at most one pixel apart and
  // leave no gaps. At least one step keeps the divisions below valid when both ends coincide.
  int steps = std::max(1, int(std::ceil(std::max(ax, ay))));
  double sx = (c1.x - c0.x) / steps, sy = (c1.y - c0.y) / steps;
  if (s.widthPx == 1 && !s.highlighted && m_mask.empty()) {
    // the common case: one pixel a step, written in place
    const uint8_t r = uint8_t(ODGETRED(s.color)), gr = uint8_t(ODGETGREEN(s.color)), bl = uint8_t(ODGETBLUE(s.color));
    const unsigned long w = (unsigned long)(m_px1 - m_px0), h = (unsigned long)(m_py1 - m_py0);
    uint8_t* const bits = m_rgb.data();
    for (int i = 0; i <= steps; ++i) {
      const long px = floorToLong(c0.x + sx * i), py = floorToLong(c0.y + sy * i);
      // The cast turns a negative offset into a huge number, so one comparison tests both ends.
      // With m_px0 at 10 and w at 5, column 9 is rejected just as column 15 is.
      if ((unsigned long)(px - m_px0) >= w || (unsigned long)(py - m_py0) >= h) continue;
      uint8_t* d = bits + (size_t(py) * size_t(m_w) + size_t(px)) * 3;
      d[0] = r; d[1] = gr; d[2] = bl;
    }
    return;
  }
  double stepLen = s.highlighted ? std::hypot(ax, ay) / steps : 0;
  // An even pen reaches one pixel further right and down: width 4 gives half = 1 and offsets -1 to
  // 2.
  int half = (s.widthPx - 1) / 2;
  for (int i = 0; i <= steps; ++i) {
    double x = c0.x + sx * i, y = c0.y + sy * i;
    if (s.highlighted) {
      dashRun += stepLen;
      // Highlighted lines are dashed with a period of eight pixels, four drawn and four skipped.
      // The run is counted along the line's true length, so diagonals get dashes as long as
      // horizontals do.
      if (std::fmod(dashRun, 8.0) >= 4.0) continue;
    }
    long px = floorToLong(x), py = floorToLong(y);
    if (s.widthPx == 1) { plot(px, py, s.color); continue; }
    for (int oy = -half; oy <= s.widthPx - 1 - half; ++oy)
      for (int ox = -half; ox <= s.widthPx - 1 - half; ++ox) plot(px + ox, py + oy, s.color);
  }
}

void OdGsRasterTarget::polyline(const OdGsDrawStyle& s, const OdGePoint2d* pts, size_t n, bool closed) {
  // One run serves all the segments, so highlight dashes continue around vertices instead of
  // restarting at each.
  double run = 0;
  // A single point is drawn as a line of no length, which still plots one pen-sized dot.
  if (n == 1) { line(pts[0], pts[0], s, run); return; }
  for (size_t i = 1; i < n; ++i) line(pts[i - 1], pts[i], s, run);
  // Two points are not closed, since the closing piece would only retrace the first one.
  if (closed && n > 2) line(pts[n - 1], pts[0], s, run);
}

namespace {
// Where the row at height sy crosses the loops' edges, sorted: pairs of them bound the inside (even-odd rule).
void scanlineCrossings(const OdGePoint2d* pts, const uint32_t* loopSizes, size_t numLoops, double sy,
                       std::vector<double>& xs) {
  xs.clear();
  // The loops lie one after another in pts; base is where the current one starts.
  size_t base = 0;
  for (size_t l = 0; l < numLoops; ++l) {
    size_t n = loopSizes[l];
    for (size_t i = 0; i < n; ++i) {
      const OdGePoint2d& a = pts[base + i];
      const OdGePoint2d& b = pts[base + (i + 1) % n];
      // An end exactly on the row counts as above it, so a vertex shared by two edges is neither
      // missed nor counted twice. Horizontal edges are skipped as well, which keeps the division
      // below from dividing by zero.
      if ((a.y <= sy) == (b.y <= sy)) continue;
      // The edge from (0, 0) to (10, 4) crosses sy = 1.5 at 1.5 / 4 * 10 = 3.75.
      xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    base += n;
  }
  std::sort(xs.begin(), xs.end());
}
}  // namespace

void OdGsRasterTarget::polygon(const OdGsDrawStyle& s, const OdGePoint2d* pts, const uint32_t* loopSizes, size_t numLoops) {
  double ymin = 1e300, ymax = -1e300;
  size_t total = 0;
  for (size_t l = 0; l < numLoops; ++l) total += loopSizes[l];
  for (size_t i = 0; i < total; ++i) { ymin = std::min(ymin, pts[i].y); ymax = std::max(ymax, pts[i].y); }
  // Without points ymin stays at 1e300 and ymax at -1e300, so there is nothing to fill.
  if (!(ymin <= ymax)) return;
  // rows within the clip box (limited in doubles first: any coordinate may be huge)
  const long y0 = std::max(long(std::floor(std::min(std::max(ymin, m_ct), double(m_h)))), m_py0);
  const long y1 = std::min(long(std::ceil(std::max(-1.0, std::min(ymax, m_cb)))), m_py1);
  const uint8_t r = uint8_t(ODGETRED(s.color)), gr = uint8_t(ODGETGREEN(s.color)), bl = uint8_t(ODGETBLUE(s.color));
  std::vector<double> xs;
  for (long y = y0; y < y1; ++y) {
    // Rows are sampled at their centres, so polygons that share an edge do not both claim a row
    // along it.
    double sy = y + 0.5;
    scanlineCrossings(pts, loopSizes, numLoops, sy, xs);
    // Sorted crossings are taken in pairs, so the gap between one pair and the next, such as a
    // hole, stays unfilled.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // The half pixel selects pixels by their centres: crossings at 2.2 and 5.7 become 1.7 and
      // 5.2 and fill columns 2 to 5. Clamping while still in doubles keeps huge coordinates out of
      // the casts below.
      const double fa = std::min(std::max(xs[i] - 0.5, m_cl - 1), double(m_px1)), fb = std::max(std::min(xs[i + 1] - 0.5, m_cr), -1.0);
      if (!(fa <= fb)) continue;
      // the span's pixels, cut to those the clip box lets through
      const long xa = std::max(m_px0, long(std::ceil(fa))), xb = std::min(m_px1 - 1, long(std::floor(fb)));
      if (m_mask.empty()) {
        uint8_t* d = &m_rgb[(size_t(y) * size_t(m_w) + size_t(std::max(xa, 0L))) * 3];
        for (long x = xa; x <= xb; ++x, d += 3) { d[0] = r; d[1] = gr; d[2] = bl; }
      } else {
        // With a polygon clip each pixel goes through plot, which looks it up in the mask.
        for (long x = xa; x <= xb; ++x) plot(x, y, s.color);
      }
    }
  }
}

// No glyphs are drawn: the text appears as the outline of its estimated box. Only xDir is
// normalised, because yDir already carries the height.
void OdGsRasterTarget::text(const OdGsDrawStyle& s, const OdGsDeviceText& t) {
  OdGeVector2d along = t.xDir.normal() * t.estimatedWidth;
  OdGePoint2d box[4] = {t.origin, t.origin + along, t.origin + along + t.yDir, t.origin + t.yDir};
  polyline(s, box, 4, true);
}

void OdGsRasterTarget::setClipPolygon(const OdGePoint2d* pts, const uint32_t* loopSizes, size_t numLoops) {
  // The mask starts with every pixel blocked; the spans below open those whose centres lie inside
  // the loops.
  std::vector<uint8_t> mask(size_t(m_w) * size_t(m_h), 0);
  std::vector<double> xs;
  for (long y = 0; y < m_h; ++y) {
    double sy = y + 0.5;
    scanlineCrossings(pts, loopSizes, numLoops, sy, xs);
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      long xa = std::max(0L, long(std::ceil(xs[i] - 0.5))), xb = std::min(m_w - 1, long(std::floor(xs[i + 1] - 0.5)));
      for (long x = xa; x <= xb; ++x) {
        size_t k = size_t(y) * size_t(m_w) + size_t(x);
        // An earlier mask is carried over, so successive polygon clips intersect. The result is
        // built apart and swapped in at the end because the old mask is still being read here.
        mask[k] = m_mask.empty() ? 1 : m_mask[k];
      }
    }
  }
  m_mask.swap(mask);
}

bool OdGsRasterTarget::image(const OdGsDrawStyle&, const OdGsDeviceImage& img) {
  auto src = m_images.get(img);
  // False reports an image that could not be decoded; one that decodes but lies outside the clip
  // box returns true below, as there is nothing to draw.
  if (!src) return false;
  long x0, y0, x1, y1;
  if (!odgsImageBounds(img, m_cl, m_ct, m_cr, m_cb, x0, y0, x1, y1)) return true;
  // The frame's pixels under the image are copied out first, since fade, alpha and skipped pixels
  // all depend on what is already there.
  std::vector<uint32_t> px(size_t(x1 - x0) * size_t(y1 - y0));
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x) {
      ODCOLORREF c = pixel(x, y);
      px[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)] = (ODGETRED(c) << 16) | (ODGETGREEN(c) << 8) | ODGETBLUE(c);
    }
  OdGsPixelBuffer buf;
  buf.bits = px.data();
  buf.width = x1 - x0;
  buf.height = y1 - y0;
  buf.x0 = x0;
  buf.y0 = y0;
  odgsCompositeImage(*src, img, buf);
  // Writing back through plot applies the polygon mask, which the compositing knows nothing about.
  // Pixels the image left alone get their old colour again.
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x) {
      uint32_t v = px[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)];
      plot(x, y, ODRGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    }
  return true;
}

void OdGsRasterDevice::update(OdGsDCRect*) {
  if (OdGsRenderTarget* target = beginUpdate()) {
    odgsDrawViews(*this, *target);
    endUpdate();
  }
  if (userGiContext()) userGiContext()->endUpdate();
}

bool OdGsRasterDevice::save(const std::string& path) const {
  const auto& t = m_target;
  // The last four characters choose the format without regard to case; whatever is not .png is
  // written as a binary PPM, whose pixel layout the buffer already has.
  auto ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return odgsWritePng(path, t.width(), t.height(), t.rgb());
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  f << "P6\n" << t.width() << " " << t.height() << "\n255\n";
  f.write(reinterpret_cast<const char*>(t.rgb().data()), std::streamsize(t.rgb().size()));
  return bool(f);
}

namespace {
// Table-driven CRC-32 with the reflected polynomial. It starts from all ones and returns the value
// before the final inversion, which chunk applies.
uint32_t crc32(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
  static uint32_t table[256];
  static bool init = false;
  if (!init) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i;
      for (int k = 0; k < 8; ++k) v = v & 1 ? 0xEDB88320u ^ (v >> 1) : v >> 1;
      table[i] = v;
    }
    init = true;
  }
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;
}
void be32(std::vector<uint8_t>& o, uint32_t v) { for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s)); }
// Appends one PNG chunk: the length counts the data alone, while the checksum covers the type and
// the data but not the length.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  be32(out, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  be32(out, crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}
}  // namespace

bool odgsWritePng(const std::string& path, long width, long height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3) return false;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  for (long y = 0; y < height; ++y) {
    // Each PNG row starts with a filter byte, and 0 means unfiltered. A 2 by 2 image therefore
    // takes 2 * (1 + 6) = 14 raw bytes.
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + std::ptrdiff_t(size_t(y) * size_t(width) * 3), rgb.begin() + std::ptrdiff_t(size_t(y + 1) * size_t(width) * 3));
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  // Adler-32 of the uncompressed bytes, which the zlib stream must end with. Reducing at every
  // byte keeps both sums far from overflowing.
  for (uint8_t c : raw) { a = (a + c) % 65521; b = (b + a) % 65521; }
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    // The data goes out in stored, uncompressed deflate blocks, whose 16-bit length allows 65535
    // bytes. For 70000 bytes that makes a block of 65535 with flag 0 and a last one of 4465 with
    // flag 1.
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n >= raw.size();
    z.push_back(last ? 1 : 0);
    // The length is little-endian and followed by its complement, unlike the big-endian numbers of
    // the PNG format around it.
    z.push_back(uint8_t(n)); z.push_back(uint8_t(n >> 8)); z.push_back(uint8_t(~n)); z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + n));
    pos += n;
    if (last) break;
  }
  be32(z, (b << 16) | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  be32(ihdr, uint32_t(width)); be32(ihdr, uint32_t(height));
  // Eight bits a channel, colour type 2 (RGB), then the standard compression and filter methods
  // and no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

// ---------------------------------------------------------------------------------------------------
// images

namespace {
constexpr size_t kMaxImagePixels = size_t(1) << 26;    // 64 megapixels
constexpr size_t kMaxImageFileBytes = size_t(1) << 29;  // 512 MB

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
}  // namespace

bool odgsDecodeBmp(const uint8_t* data, size_t size, OdGsDecodedImage& out) {
  // The 54 bytes are the 14-byte file header and the smallest accepted info header of 40, so the
  // fixed-offset reads below stay inside the data.
  if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t offset = le32(data + 10), header = le32(data + 14);
  if (header < 40 || header > size - 14) return false;
  int32_t w = int32_t(le32(data + 18)), h = int32_t(le32(data + 22));
  uint16_t bpp = le16(data + 28);
  uint32_t compression = le32(data + 30), used = le32(data + 46);
  bool topDown = h < 0;
  // A negative height marks rows stored top-down. INT32_MIN is refused along with empty sizes.
  if (w <= 0 || h == 0 || h == INT32_MIN) return false;
  uint64_t hh = topDown ? uint64_t(-int64_t(h)) : uint64_t(h);
  // The product is formed in 64 bits, where two 31-bit sizes cannot overflow, and is checked
  // before anything is allocated from it.
  if (uint64_t(w) * hh > kMaxImagePixels) return false;
  if (!(compression == 0 || (compression == 3 && bpp == 32))) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    // A count of zero stands for the full palette of the depth, 16 entries at 4 bits.
    uint64_t n = used ? used : (1u << bpp);
    if (n > 256) return false;
    uint64_t at = 14 + uint64_t(header);
    if (at + n * 4 > size) return false;
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* e = data + at + i * 4;
      palette.push_back(0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0]);
    }
  }
  // Rows are padded to four bytes: five pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4
  // gives 16 bytes.
  uint64_t stride = (uint64_t(w) * bpp + 31) / 32 * 4;
  if (uint64_t(offset) + stride * hh > size) return false;
  out.width = w;
  out.height = long(hh);
  out.pixels.assign(size_t(w) * size_t(hh), 0);
  bool anyAlpha = false;
  for (uint64_t row = 0; row < hh; ++row) {
    // Bottom-up files are read from their last stored row, so the output has the top row first
    // either way.
    const uint8_t* r = data + offset + stride * (topDown ? row : hh - 1 - row);
    uint32_t* o = &out.pixels[size_t(row) * size_t(w)];
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = 0;
      switch (bpp) {
        case 32: v = (uint32_t(r[x * 4 + 3]) << 24) | (uint32_t(r[x * 4 + 2]) << 16) | (uint32_t(r[x * 4 + 1]) << 8) | r[x * 4];
                 anyAlpha = anyAlpha || (v >> 24) != 0; break;
        case 24: v = 0xFF000000u | (uint32_t(r[x * 3 + 2]) << 16) | (uint32_t(r[x * 3 + 1]) << 8) | r[x * 3]; break;
        default: {
          // Pixels are packed from the high bits down. At 4 bits, pixel 3 lies in byte 1 with
          // shift 8 - 4 * 2 = 0, the low half.
          unsigned per = 8 / bpp, shift = 8 - bpp * (unsigned(x) % per + 1);
          unsigned idx = (r[unsigned(x) / per] >> shift) & ((1u << bpp) - 1);
          // The palette may hold fewer entries than the depth can address; an index beyond it
          // becomes opaque black.
          v = idx < palette.size() ? palette[idx] : 0xFF000000u;
        }
      }
      o[x] = v;
    }
  }
  if (bpp == 32 && !anyAlpha)  // an unused alpha byte: opaque
    for (auto& v : out.pixels) v |= 0xFF000000u;
  return true;
}

namespace {
// The whole of a file, or nothing when it cannot be read or is too big to be an image.
std::vector<uint8_t> fileBytes(const OdString& path) {
  std::vector<uint8_t> bytes;
#ifdef _WIN32
  std::ifstream f(std::filesystem::path(path.str()), std::ios::binary);
#else
  std::ifstream f(path.toUtf8(), std::ios::binary);
#endif
  if (!f) return bytes;
  f.seekg(0, std::ios::end);
  std::streamoff n = f.tellg();
  f.seekg(0, std::ios::beg);
  // A failed tellg gives -1, so it is turned away together with empty and oversized files.
  if (n <= 0 || uint64_t(n) > kMaxImageFileBytes) return bytes;
  bytes.resize(size_t(n));
  if (!f.read(reinterpret_cast<char*>(bytes.data()), n)) bytes.clear();
  return bytes;
}
}  // namespace

std::shared_ptr<const OdGsDecodedImage> OdGsImageCache::get(const OdGsDeviceImage& img) {
  std::string key;
  if (img.data && !img.data->empty()) {
    // bytes by their place, size and leading bytes (a place may be reused by another drawing's image)
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < std::min<size_t>(img.data->size(), 256); ++i) h = (h ^ (*img.data)[i]) * 16777619u;
    key = "@" + std::to_string(reinterpret_cast<uintptr_t>(img.data)) + ":" + std::to_string(img.data->size()) + ":" + std::to_string(h);
  }
  else if (img.sourcePath && !img.sourcePath->isEmpty()) key = img.sourcePath->toUtf8();
  else return nullptr;
  auto it = m_images.find(key);
  if (it != m_images.end()) return it->second;
  auto decoded = std::make_shared<OdGsDecodedImage>();
  bool ok = false;
  try {
    if (key[0] == '@') {
      ok = m_decoder(img.data->data(), img.data->size(), *decoded);
    } else {
      std::vector<uint8_t> bytes = fileBytes(*img.sourcePath);
      ok = !bytes.empty() && m_decoder(bytes.data(), bytes.size(), *decoded);
    }
  } catch (const std::bad_alloc&) {
    ok = false;  // too big to hold: shown as its frame
  }
  // The compositing indexes pixels by width and height alone, so a decoder result whose sizes
  // disagree is refused here.
  ok = ok && decoded->width > 0 && decoded->height > 0 && decoded->pixels.size() == size_t(decoded->width) * size_t(decoded->height);
  if (ok) {
    // An image counts as bitonal only if each pixel is opaque black or opaque white; compositing
    // then replaces the two with the foreground and background colours.
    decoded->bitonal = true;
    for (uint32_t v : decoded->pixels)
      if (v != 0xFF000000u && v != 0xFFFFFFFFu) { decoded->bitonal = false; break; }
  }
  auto result = ok ? std::shared_ptr<const OdGsDecodedImage>(decoded) : nullptr;
  // Failures are stored too, as null, so a missing or broken image is not read and decoded again
  // at each drawing.
  m_images[key] = result;
  return result;
}

bool odgsImageBounds(const OdGsDeviceImage& img, double left, double top, double right, double bottom, long& x0, long& y0,
                     long& x1, long& y1) {
  const OdGeVector2d U = img.u * img.width, V = img.v * img.height;
  double mnx = img.origin.x, mxx = mnx, mny = img.origin.y, mxy = mny;
  // The image may be rotated or skewed, so its box is taken over all four corners of the
  // parallelogram.
  for (const OdGePoint2d& p : {img.origin + U, img.origin + V, img.origin + U + V}) {
    mnx = std::min(mnx, p.x); mxx = std::max(mxx, p.x); mny = std::min(mny, p.y); mxy = std::max(mxy, p.y);
  }
  // An inverted clip shows what lies outside its outline, so its box must not narrow the bounds.
  if (img.clip && img.numClip >= 3 && !img.clipInverted) {
    double cx0 = 1e300, cx1 = -1e300, cy0 = 1e300, cy1 = -1e300;
    for (size_t i = 0; i < img.numClip; ++i) {
      cx0 = std::min(cx0, img.clip[i].x); cx1 = std::max(cx1, img.clip[i].x);
      cy0 = std::min(cy0, img.clip[i].y); cy1 = std::max(cy1, img.clip[i].y);
    }
    mnx = std::max(mnx, cx0); mxx = std::min(mxx, cx1); mny = std::max(mny, cy0); mxy = std::min(mxy, cy1);
  }
  mnx = std::max(mnx, left); mxx = std::min(mxx, right); mny = std::max(mny, top); mxy = std::min(mxy, bottom);
  // The negated comparisons reject NaN along with empty ranges.
  if (!(mxx > mnx) || !(mxy > mny) || !std::isfinite(mnx) || !std::isfinite(mxx) || !std::isfinite(mny) || !std::isfinite(mxy)) return false;
  x0 = long(std::floor(mnx)); y0 = long(std::floor(mny));
  // Rounding outwards keeps partly covered pixels: 2.3 to 5.1 becomes 2 to 6, with the end
  // exclusive.
  x1 = long(std::ceil(mxx)); y1 = long(std::ceil(mxy));
  return x1 > x0 && y1 > y0;
}

void odgsCompositeImage(const OdGsDecodedImage& src, const OdGsDeviceImage& img, OdGsPixelBuffer& dst) {
  if (src.width <= 0 || src.height <= 0 || !dst.bits || dst.width <= 0 || dst.height <= 0) return;
  // device vectors of one source pixel
  const OdGeVector2d U = img.u * (img.width / double(src.width)), V = img.v * (img.height / double(src.height));
  const double det = U.x * V.y - U.y * V.x;
  // The determinant is divided by below; near zero the image has collapsed to a line and covers no
  // area.
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return;
  // brightness moves the level, contrast scales it about the middle grey
  uint8_t lut[256];
  // Contrast 50 gives a gain of 1 and brightness 50 no lift. At contrast 75, level 200 becomes
  // 72.5 * 1.5 + 127.5 = 236.25, stored as 236.
  const double gain = std::max(0, std::min(100, img.contrast)) / 50.0;
  const double lift = (std::max(0, std::min(100, img.brightness)) - 50) * 2.55;
  for (int i = 0; i < 256; ++i) lut[i] = uint8_t(std::max(0.0, std::min(255.0, std::round((i - 127.5) * gain + 127.5 + lift))));
  const int fade = std::max(0, std::min(100, img.fade));
  auto rgb = [](ODCOLORREF c) { return (ODGETRED(c) << 16) | (ODGETGREEN(c) << 8) | ODGETBLUE(c); };
  const uint32_t fore = rgb(img.foreground), back = rgb(img.background);
  const bool clipped = img.clip && img.numClip >= 3;
  std::vector<double> xs;
  for (long row = 0; row < dst.height; ++row) {
    const double sy = dst.y0 + row + 0.5;
    if (clipped) {
      xs.clear();
      for (size_t i = 0; i < img.numClip; ++i) {
        const OdGePoint2d& a = img.clip[i];
        const OdGePoint2d& b = img.clip[(i + 1) % img.numClip];
        if ((a.y <= sy) == (b.y <= sy)) continue;
        xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
      }
      std::sort(xs.begin(), xs.end());
    }
    size_t span = 0;  // crossings left of the current pixel
    uint32_t* out = dst.bits + size_t(row) * size_t(dst.width);
    for (long col = 0; col < dst.width; ++col) {
      const double sx = dst.x0 + col + 0.5;
      if (clipped) {
        while (span < xs.size() && xs[span] <= sx) ++span;
        // An odd number of crossings to the left means inside. The count carries on from pixel to
        // pixel, since sx only grows along a row.
        bool inside = (span & 1) != 0;
        if (inside == img.clipInverted) continue;
      }
      const double dx = sx - img.origin.x, dy = sy - img.origin.y;
      // Solves (dx, dy) = a * U + b * V for the source column a and row b. With U = (2, 0), V =
      // (0, 2) and dx = 5, a is 10 / 4 = 2.5, which picks column 2.
      const double a = (dx * V.y - dy * V.x) / det, b = (U.x * dy - U.y * dx) / det;
      if (!(a >= 0) || !(b >= 0) || a >= double(src.width) || b >= double(src.height)) continue;
      uint32_t p = src.pixels[size_t(b) * size_t(src.width) + size_t(a)];
      if (src.bitonal) {
        // In a transparent bitonal image white is the see-through colour, so the destination stays
        // as it is.
        if (p == 0xFFFFFFFFu && img.transparent) continue;
        p = 0xFF000000u | (p == 0xFF000000u ? fore : back);
      }
      unsigned alpha = p >> 24;
      if (alpha == 0) continue;
      uint32_t d = out[col], v = 0;
      for (int sh = 0; sh <= 16; sh += 8) {
        // Bitonal pixels skip the brightness and contrast table, so the foreground and background
        // colours enter the blend unchanged.
        int c = src.bitonal ? int((p >> sh) & 0xFF) : lut[(p >> sh) & 0xFF], bg = int((d >> sh) & 0xFF);
        // Fade moves the colour toward what is already there: 200 over 0 at fade 25 becomes 150,
        // and fade 100 leaves the destination's colour.
        c += (bg - c) * fade / 100;
        c = (c * int(alpha) + bg * (255 - int(alpha))) / 255;
        v |= uint32_t(c) << sh;
      }
      if (img.grey) {
        // The weights add up to 1000 and the 500 rounds to nearest, so y stays within 0-255; the
        // multiplication then copies it into all three channels.
        const uint32_t y = (((v >> 16) & 0xFF) * 299 + ((v >> 8) & 0xFF) * 587 + (v & 0xFF) * 114 + 500) / 1000;
        v = y * 0x010101u;
      }
      out[col] = v;
    }
  }
}
