#include "kit/gs/GsRasterDevice.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

void OdGsRasterTarget::beginFrame(long width, long height, ODCOLORREF background) {
  m_w = std::max(0L, std::min(width, 16384L));
  m_h = std::max(0L, std::min(height, 16384L));
  m_bg = background;
  m_rgb.assign(size_t(m_w) * size_t(m_h) * 3, 0);
  for (size_t i = 0; i < m_rgb.size(); i += 3) {
    m_rgb[i] = uint8_t(ODGETRED(background)); m_rgb[i + 1] = uint8_t(ODGETGREEN(background)); m_rgb[i + 2] = uint8_t(ODGETBLUE(background));
  }
  setClip(0, 0, double(m_w), double(m_h));
}

void OdGsRasterTarget::setClip(double l, double t, double r, double b) {
  m_cl = std::max(0.0, l); m_ct = std::max(0.0, t);
  m_cr = std::min(double(m_w), r); m_cb = std::min(double(m_h), b);
}

ODCOLORREF OdGsRasterTarget::pixel(long x, long y) const {
  if (x < 0 || y < 0 || x >= m_w || y >= m_h) return m_bg;
  size_t i = (size_t(y) * size_t(m_w) + size_t(x)) * 3;
  return ODRGB(m_rgb[i], m_rgb[i + 1], m_rgb[i + 2]);
}

void OdGsRasterTarget::plot(long x, long y, ODCOLORREF c) {
  if (x < long(std::ceil(m_cl - 0.5)) || y < long(std::ceil(m_ct - 0.5)) || double(x) >= m_cr || double(y) >= m_cb) return;
  if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
  size_t i = (size_t(y) * size_t(m_w) + size_t(x)) * 3;
  m_rgb[i] = uint8_t(ODGETRED(c)); m_rgb[i + 1] = uint8_t(ODGETGREEN(c)); m_rgb[i + 2] = uint8_t(ODGETBLUE(c));
}

void OdGsRasterTarget::line(OdGePoint2d a, OdGePoint2d b, const OdGsDrawStyle& s, double& dashRun) {
  // clip to the clip box grown by the pen first so that huge coordinates cost nothing
  double g = s.widthPx + 1;
  double x0 = m_cl - g, y0 = m_ct - g, x1 = m_cr + g, y1 = m_cb + g;
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) { if (q[i] < 0) return; continue; }
    double r = q[i] / p[i];
    if (p[i] < 0) { if (r > t1) return; t0 = std::max(t0, r); }
    else { if (r < t0) return; t1 = std::min(t1, r); }
  }
  OdGePoint2d c0(a.x + dx * t0, a.y + dy * t0), c1(a.x + dx * t1, a.y + dy * t1);
  double ax = std::fabs(c1.x - c0.x), ay = std::fabs(c1.y - c0.y);
  int steps = std::max(1, int(std::ceil(std::max(ax, ay))));
  double stepLen = s.highlighted ? std::hypot(ax, ay) / steps : 0;
  int half = (s.widthPx - 1) / 2;
  double sx = (c1.x - c0.x) / steps, sy = (c1.y - c0.y) / steps;
  for (int i = 0; i <= steps; ++i) {
    double x = c0.x + sx * i, y = c0.y + sy * i;
    if (s.highlighted) {
      dashRun += stepLen;
      if (std::fmod(dashRun, 8.0) >= 4.0) continue;
    }
    long px = long(std::floor(x)), py = long(std::floor(y));
    if (s.widthPx == 1) { plot(px, py, s.color); continue; }
    for (int oy = -half; oy <= s.widthPx - 1 - half; ++oy)
      for (int ox = -half; ox <= s.widthPx - 1 - half; ++ox) plot(px + ox, py + oy, s.color);
  }
}

void OdGsRasterTarget::polyline(const OdGsDrawStyle& s, const OdGePoint2d* pts, size_t n, bool closed) {
  double run = 0;
  if (n == 1) { line(pts[0], pts[0], s, run); return; }
  for (size_t i = 1; i < n; ++i) line(pts[i - 1], pts[i], s, run);
  if (closed && n > 2) line(pts[n - 1], pts[0], s, run);
}

void OdGsRasterTarget::polygon(const OdGsDrawStyle& s, const OdGePoint2d* pts, const uint32_t* loopSizes, size_t numLoops) {
  double ymin = 1e300, ymax = -1e300;
  size_t total = 0;
  for (size_t l = 0; l < numLoops; ++l) total += loopSizes[l];
  for (size_t i = 0; i < total; ++i) { ymin = std::min(ymin, pts[i].y); ymax = std::max(ymax, pts[i].y); }
  long y0 = std::max(long(std::floor(std::max(ymin, m_ct))), 0L), y1 = std::min(long(std::ceil(std::min(ymax, m_cb))), m_h);
  std::vector<double> xs;
  for (long y = y0; y < y1; ++y) {
    double sy = y + 0.5;
    xs.clear();
    size_t base = 0;
    for (size_t l = 0; l < numLoops; ++l) {
      size_t n = loopSizes[l];
      for (size_t i = 0; i < n; ++i) {
        const OdGePoint2d& a = pts[base + i];
        const OdGePoint2d& b = pts[base + (i + 1) % n];
        if ((a.y <= sy) == (b.y <= sy)) continue;
        xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
      }
      base += n;
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      long xa = long(std::ceil(std::max(xs[i] - 0.5, m_cl - 1))), xb = long(std::floor(std::min(xs[i + 1] - 0.5, m_cr)));
      for (long x = xa; x <= xb; ++x) plot(x, y, s.color);
    }
  }
}

void OdGsRasterTarget::text(const OdGsDrawStyle& s, const OdGsDeviceText& t) {
  OdGeVector2d along = t.xDir.normal() * t.estimatedWidth;
  OdGePoint2d box[4] = {t.origin, t.origin + along, t.origin + along + t.yDir, t.origin + t.yDir};
  polyline(s, box, 4, true);
}

bool OdGsRasterDevice::save(const std::string& path) const {
  const auto& t = m_target;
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
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + std::ptrdiff_t(size_t(y) * size_t(width) * 3), rgb.begin() + std::ptrdiff_t(size_t(y + 1) * size_t(width) * 3));
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) { a = (a + c) % 65521; b = (b + a) % 65521; }
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n)); z.push_back(uint8_t(n >> 8)); z.push_back(uint8_t(~n)); z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + n));
    pos += n;
    if (last) break;
  }
  be32(z, (b << 16) | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  be32(ihdr, uint32_t(width)); be32(ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}
