#include "kit/gdi/GsGdiDevice.h"
#include "kit/gdi/GsGdiImageDecoder.h"
#include "kit/gs/GiMTextLayout.h"
#include "kit/gs/GsModule.h"
#include "kit/gs/GsRasterDevice.h"
#include <windows.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

// Turns device-space primitives into drawing on a device context. With double buffering the frame is
// drawn into a 32-bit bitmap of the target's own, where thin lines and fills under a rectangular clip
// are written straight into its pixels; everything else goes through GDI, polylines gathered per pen
// and drawn together (one call per pen) until a fill, text, image or clip change needs them on the
// page. A printer's or a metafile's context gets vectors only: no back buffer, no pixels written or
// read back, images stretched onto the page. Pens, brushes, fonts, the back buffer and decoded images
// live as long as the target.
class OdGsGdiTarget : public OdGsRenderTarget {
public:
  HDC target = nullptr;
  bool doubleBuffer = true;
  OdGsGdiOverlay* overlay = nullptr;

  ~OdGsGdiTarget() override {
    releaseObjects();
    releaseBuffer();
  }

  void beginFrame(long width, long height, ODCOLORREF background) override {
    m_w = width; m_h = height;
    m_dc = target;
    m_paper = isPaper(target);
    if (doubleBuffer && !m_paper && width > 0 && height > 0) {
      // the back buffer: a top-down 32-bit bitmap kept while the size stays, that thin lines are drawn
      // into directly
      if (!m_mem || m_bufW != width || m_bufH != height) {
        releaseBuffer();
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = LONG(width);
        bi.bmiHeader.biHeight = -LONG(height);
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        m_mem = CreateCompatibleDC(target);
        void* bits = nullptr;
        m_bmp = m_mem ? CreateDIBSection(m_mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (m_mem && m_bmp && bits) {
          m_old = SelectObject(m_mem, m_bmp);
          m_bits = static_cast<uint32_t*>(bits);
          m_bufW = width;
          m_bufH = height;
        } else releaseBuffer();
      }
      if (m_mem) m_dc = m_mem;
    }
    m_direct = m_dc == m_mem && m_bits;
    m_rectOnly = true;
    m_cl = 0; m_ct = 0; m_cr = width; m_cb = height;
    if (m_pens.size() + m_brushes.size() + m_fonts.size() > 4096) releaseObjects();
    m_saved = SaveDC(m_dc);
    if (m_direct) {
      std::fill(m_bits, m_bits + size_t(m_bufW) * size_t(m_bufH), (ODGETRED(background) << 16) | (ODGETGREEN(background) << 8) | ODGETBLUE(background));
    } else if (!(m_paper && (background & 0xFFFFFF) == 0xFFFFFF)) {  // white paper needs no fill
      RECT rc = {0, 0, LONG(width), LONG(height)};
      HBRUSH bg = CreateSolidBrush(COLORREF(background));
      FillRect(m_dc, &rc, bg);
      DeleteObject(bg);
    }
    SetBkMode(m_dc, TRANSPARENT);
    SetPolyFillMode(m_dc, ALTERNATE);
    m_gdiPending = true;
  }

  void setClip(double l, double t, double r, double b) override {
    flush();
    m_cl = std::max(0L, long(std::floor(l))); m_ct = std::max(0L, long(std::floor(t)));
    m_cr = std::min(m_w, long(std::ceil(r))); m_cb = std::min(m_h, long(std::ceil(b)));
    m_rectOnly = true;
    HRGN rgn = CreateRectRgn(int(m_cl), int(m_ct), int(m_cr), int(m_cb));
    SelectClipRgn(m_dc, rgn);
    DeleteObject(rgn);
    m_gdiPending = true;
  }

  void setClipPolygon(const OdGePoint2d* p, const uint32_t* loops, size_t numLoops) override {
    flush();
    size_t total = 0;
    m_counts.clear();
    for (size_t i = 0; i < numLoops; ++i) { total += loops[i]; m_counts.push_back(INT(loops[i])); }
    toPoints(p, total);
    HRGN rgn = CreatePolyPolygonRgn(m_pts.data(), m_counts.data(), int(m_counts.size()), ALTERNATE);
    if (!rgn) return;
    m_rectOnly = false;
    ExtSelectClipRgn(m_dc, rgn, RGN_AND);
    DeleteObject(rgn);
  }

  void polyline(const OdGsDrawStyle& s, const OdGePoint2d* p, size_t n, bool closed) override {
    if (n == 0) return;
    if (m_direct && m_rectOnly && s.widthPx <= 1 && !s.highlighted) {
      directPolyline(s.color, p, n, closed);
      return;
    }
    Batch& b = batchOf(s);
    size_t first = b.points.size();
    if (n == 1) {  // a dot: a one-pixel run
      POINT q = {clampi(p[0].x), clampi(p[0].y)};
      b.points.push_back(q);
      q.x += 1;
      b.points.push_back(q);
    } else {
      for (size_t i = 0; i < n; ++i) {  // repeated pixels add nothing
        POINT q = {clampi(p[i].x), clampi(p[i].y)};
        if (b.points.size() > first && b.points.back().x == q.x && b.points.back().y == q.y) continue;
        b.points.push_back(q);
      }
      if (closed && b.points.size() - first > 2) b.points.push_back(b.points[first]);
      if (b.points.size() - first == 1) {
        POINT q = b.points.back();
        q.x += 1;
        b.points.push_back(q);
      }
    }
    b.counts.push_back(DWORD(b.points.size() - first));
    m_pending += b.points.size() - first;
    if (m_pending > 200000) flush();
  }

  bool image(const OdGsDrawStyle&, const OdGsDeviceImage& img) override {
    auto src = m_images.get(img);
    if (!src) return false;
    flush();
    long x0, y0, x1, y1;
    RECT clip;
    if (GetClipBox(m_dc, &clip) == ERROR) clip = RECT{0, 0, LONG(m_w), LONG(m_h)};
    if (!odgsImageBounds(img, std::max<double>(0, clip.left), std::max<double>(0, clip.top), std::min<double>(double(m_w), clip.right),
                         std::min<double>(double(m_h), clip.bottom), x0, y0, x1, y1))
      return true;
    if (m_paper) {
      paperImage(*src, img, x0, y0, x1, y1);
      return true;
    }
    // the covered pixels go through a 32-bit bitmap: read, composed with the image, written back (clipped)
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = LONG(x1 - x0);
    bi.bmiHeader.biHeight = -LONG(y1 - y0);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(m_dc);
    HBITMAP dib = mem ? CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (dib && bits) {
      HGDIOBJ old = SelectObject(mem, dib);
      BitBlt(mem, 0, 0, int(x1 - x0), int(y1 - y0), m_dc, int(x0), int(y0), SRCCOPY);
      GdiFlush();
      OdGsPixelBuffer buf;
      buf.bits = static_cast<uint32_t*>(bits);
      buf.width = x1 - x0;
      buf.height = y1 - y0;
      buf.x0 = x0;
      buf.y0 = y0;
      odgsCompositeImage(*src, img, buf);
      BitBlt(m_dc, int(x0), int(y0), int(x1 - x0), int(y1 - y0), mem, 0, 0, SRCCOPY);
      m_gdiPending = true;
      SelectObject(mem, old);
    }
    if (dib) DeleteObject(dib);
    if (mem) DeleteDC(mem);
    return true;
  }

  void polygon(const OdGsDrawStyle& s, const OdGePoint2d* p, const uint32_t* loops, size_t numLoops) override {
    flush();
    if (m_direct && m_rectOnly) {
      directPolygon(s.color, p, loops, numLoops);
      return;
    }
    size_t total = 0;
    m_counts.clear();
    for (size_t i = 0; i < numLoops; ++i) { total += loops[i]; m_counts.push_back(INT(loops[i])); }
    toPoints(p, total);
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    SelectObject(m_dc, brush(s.color));
    PolyPolygon(m_dc, m_pts.data(), m_counts.data(), int(m_counts.size()));
    m_gdiPending = true;
  }

  void text(const OdGsDrawStyle& s, const OdGsDeviceText& t) override {
    if (t.text.empty()) return;
    flush();
    int saved = SaveDC(m_dc);
    SetGraphicsMode(m_dc, GM_ADVANCED);
    const FontEntry& fe = font(t.typeface ? *t.typeface : OdString(), t.bold, t.italic);
    HGDIOBJ oldFont = SelectObject(m_dc, fe.font);
    const std::wstring_view w = t.text;
    // The font's capital height (capUnits logical units) maps onto yDir and as many units along the
    // baseline onto xDir (logical y runs down). The front end aligned and wrapped the text by its
    // estimated width: the drawn width is brought to it unless the face is far off the estimate.
    double sx = 1 / fe.capUnits, sy = 1 / fe.capUnits;
    SIZE ext = {};
    const double xLen = t.xDir.length(), yLen = t.yDir.length();
    // the advances in the font's logical units, given to the output so that no rounding of glyph
    // positions on the device adds up along the text (texts are cut at 8192 characters)
    const int n = int(std::min<size_t>(w.size(), 8192));
    m_advances.assign(size_t(n), 0);
    bool advances = n > 0 && GetTextExtentExPointW(m_dc, w.data(), n, 0, nullptr, m_advances.data(), &ext);
    if (advances)
      for (int i = n - 1; i > 0; --i) m_advances[size_t(i)] -= m_advances[size_t(i - 1)];
    if (t.estimatedWidth > 0 && xLen > 0 && yLen > 0 && advances && ext.cx > 0) {
      // xDir is one height times the width factor; the font's advances are in logical units of the
      // same em as the capitals
      double drawn = double(ext.cx) * xLen / fe.capUnits;
      double k = t.estimatedWidth / drawn;
      if (k > 0.75 && k < 1.33) sx *= k;
    }
    XFORM x;
    x.eM11 = FLOAT(t.xDir.x * sx); x.eM12 = FLOAT(t.xDir.y * sx);
    x.eM21 = FLOAT(-t.yDir.x * sy); x.eM22 = FLOAT(-t.yDir.y * sy);
    x.eDx = FLOAT(t.origin.x); x.eDy = FLOAT(t.origin.y);
    SetWorldTransform(m_dc, &x);
    SetTextColor(m_dc, COLORREF(s.color));
    SetTextAlign(m_dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    if (t.filled) {
      ExtTextOutW(m_dc, 0, 0, 0, nullptr, w.data(), UINT(n), advances ? m_advances.data() : nullptr);
    } else {
      HPEN p = CreatePen(PS_SOLID, 0, COLORREF(s.color));
      HGDIOBJ oldPen = SelectObject(m_dc, p);
      BeginPath(m_dc);
      ExtTextOutW(m_dc, 0, 0, 0, nullptr, w.data(), UINT(n), advances ? m_advances.data() : nullptr);
      EndPath(m_dc);
      StrokePath(m_dc);
      SelectObject(m_dc, oldPen);
      DeleteObject(p);
    }
    SelectObject(m_dc, oldFont);
    RestoreDC(m_dc, saved);
    m_gdiPending = true;
  }

  void endFrame() override {
    flush();
    RestoreDC(m_dc, m_saved);
    if (overlay && m_dc == m_mem && m_bits) {
      OdGsGdiBackBuffer buffer;
      buffer.dc = m_mem;
      buffer.bits = m_bits;
      buffer.width = m_bufW;
      buffer.height = m_bufH;
      overlay->drawOverlay(buffer);
    }
    if (m_dc == m_mem && m_mem) BitBlt(target, 0, 0, int(m_w), int(m_h), m_mem, 0, 0, SRCCOPY);
    m_dc = nullptr;
  }

private:
  // A printer or a metafile: its pixels can be neither held in a bitmap of the page's size nor read back.
  static bool isPaper(HDC dc) {
    const DWORD type = GetObjectType(dc);
    if (type == OBJ_ENHMETADC || type == OBJ_METADC) return true;
    return GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY;
  }

  // An image on paper: composed on white at no more than its own resolution (and a bounded size), then
  // stretched over the device rectangle x0..x1, y0..y1 within the image's outline and clip polygon. Pixels
  // that the image leaves see-through (the white of a transparent bitonal image, alpha 0) show what lies
  // beneath, as on the screen: the page cannot be read back, so they are left out by a clip of the rest.
  void paperImage(const OdGsDecodedImage& src, const OdGsDeviceImage& img, long x0, long y0, long x1, long y1) {
    const double w = double(x1 - x0), h = double(y1 - y0);
    const double limit = std::min(4.0e6, std::max(1.0, 4.0 * double(src.width) * double(src.height)));
    const double step = std::max(1.0, std::sqrt(w * h / limit));  // device pixels per buffer pixel
    const long bw = std::max(1L, long(std::ceil(w / step))), bh = std::max(1L, long(std::ceil(h / step)));
    // the image in buffer pixels
    OdGsDeviceImage local = img;
    const OdGePoint2d at{double(x0), double(y0)};
    local.origin = OdGePoint2d((img.origin.x - at.x) / step, (img.origin.y - at.y) / step);
    local.u = img.u * (1 / step);
    local.v = img.v * (1 / step);
    std::vector<OdGePoint2d> clipPts;
    for (size_t i = 0; img.clip && i < img.numClip; ++i)
      clipPts.emplace_back((img.clip[i].x - at.x) / step, (img.clip[i].y - at.y) / step);
    local.clip = clipPts.empty() ? nullptr : clipPts.data();
    local.numClip = clipPts.size();
    // white, with the top byte that the composition never writes: it marks the pixels the image left alone
    std::vector<uint32_t> pixels(size_t(bw) * size_t(bh), kUntouched | 0xFFFFFFu);
    OdGsPixelBuffer buf;
    buf.bits = pixels.data();
    buf.width = bw;
    buf.height = bh;
    odgsCompositeImage(src, local, buf);
    // drawn only within the image's parallelogram and its clip
    const OdGeVector2d U = img.u * img.width, V = img.v * img.height;
    const OdGePoint2d corners[4] = {img.origin, img.origin + U, img.origin + U + V, img.origin + V};
    toPoints(corners, 4);
    HRGN outline = CreatePolygonRgn(m_pts.data(), 4, ALTERNATE);
    if (!outline) return;
    if (img.clip && img.numClip >= 3) {
      toPoints(img.clip, img.numClip);
      if (HRGN cut = CreatePolygonRgn(m_pts.data(), int(img.numClip), ALTERNATE)) {
        CombineRgn(outline, outline, cut, img.clipInverted ? RGN_DIFF : RGN_AND);
        DeleteObject(cut);
      }
    }
    const int saved = SaveDC(m_dc);
    ExtSelectClipRgn(m_dc, outline, RGN_AND);
    DeleteObject(outline);
    SetStretchBltMode(m_dc, COLORONCOLOR);
    if (!seeThrough(src, img)) {
      for (uint32_t& p : pixels) p &= 0xFFFFFFu;
      stretchPart(pixels, bw, bh, 0, 0, bw, bh, x0, y0, x1, y1);
    } else {
      paperTiles(pixels, bw, bh, x0, y0, x1, y1);
    }
    RestoreDC(m_dc, saved);
  }

  static constexpr uint32_t kUntouched = 0xFF000000u;

  // Whether some pixels of the image may show what lies beneath.
  static bool seeThrough(const OdGsDecodedImage& src, const OdGsDeviceImage& img) {
    if (src.bitonal) return img.transparent;
    for (uint32_t p : src.pixels)
      if ((p >> 24) != 0xFF) return true;
    return false;
  }

  // Buffer columns c0..c1 and rows r0..r1 of a buffer of bw by bh pixels stretched over their share of the
  // device rectangle x0..x1, y0..y1 that the whole buffer covers.
  void stretchPart(const std::vector<uint32_t>& pixels, long bw, long bh, long c0, long r0, long c1, long r1, long x0, long y0,
                   long x1, long y1) {
    const long dx0 = x0 + scaled(c0, x1 - x0, bw), dx1 = x0 + scaled(c1, x1 - x0, bw);
    const long dy0 = y0 + scaled(r0, y1 - y0, bh), dy1 = y0 + scaled(r1, y1 - y0, bh);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = LONG(bw);
    bi.bmiHeader.biHeight = -LONG(r1 - r0);  // the rows from r0 on, top down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(m_dc, int(dx0), int(dy0), int(dx1 - dx0), int(dy1 - dy0), int(c0), 0, int(c1 - c0), int(r1 - r0),
                  pixels.data() + size_t(r0) * size_t(bw), &bi, DIB_RGB_COLORS, SRCCOPY);
  }
  // The device offset of buffer position i of n over a device length of len.
  static long scaled(long i, long len, long n) { return long(std::floor(double(i) * double(len) / double(n) + 0.5)); }

  // The image in tiles of a bounded number of pixels, each clipped to the runs of pixels the image drew; a tile
  // it left alone is not drawn at all.
  void paperTiles(std::vector<uint32_t>& pixels, long bw, long bh, long x0, long y0, long x1, long y1) {
    const long kTilePixels = 1 << 16;
    const long rows = std::max(1L, std::min(bh, kTilePixels / bw)), cols = std::min(bw, std::max(1L, kTilePixels / rows));
    std::vector<RECT> runs;
    std::vector<uint8_t> region;
    for (long r0 = 0; r0 < bh; r0 += rows) {
      const long r1 = std::min(bh, r0 + rows);
      for (long c0 = 0; c0 < bw; c0 += cols) {
        const long c1 = std::min(bw, c0 + cols);
        runs.clear();
        bool whole = true;
        for (long r = r0; r < r1; ++r) {
          const uint32_t* row = pixels.data() + size_t(r) * size_t(bw);
          const LONG top = LONG(y0 + scaled(r, y1 - y0, bh)), bottom = LONG(y0 + scaled(r + 1, y1 - y0, bh));
          for (long c = c0; c < c1;) {
            if (row[c] & kUntouched) { whole = false; ++c; continue; }
            long e = c;
            while (e < c1 && !(row[e] & kUntouched)) ++e;
            const LONG left = LONG(x0 + scaled(c, x1 - x0, bw)), right = LONG(x0 + scaled(e, x1 - x0, bw));
            if (right > left && bottom > top) runs.push_back(RECT{left, top, right, bottom});
            c = e;
          }
        }
        if (runs.empty()) continue;
        HRGN drawn = nullptr;
        if (!whole) {
          region.assign(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT), 0);
          auto* data = reinterpret_cast<RGNDATA*>(region.data());
          data->rdh.dwSize = sizeof(RGNDATAHEADER);
          data->rdh.iType = RDH_RECTANGLES;
          data->rdh.nCount = DWORD(runs.size());
          data->rdh.rcBound = RECT{LONG(x0 + scaled(c0, x1 - x0, bw)), runs.front().top, LONG(x0 + scaled(c1, x1 - x0, bw)),
                                   runs.back().bottom};
          std::copy(runs.begin(), runs.end(), reinterpret_cast<RECT*>(data->Buffer));
          drawn = ExtCreateRegion(nullptr, DWORD(region.size()), data);
          if (!drawn) continue;
        }
        for (long r = r0; r < r1; ++r)
          for (long c = c0; c < c1; ++c) pixels[size_t(r) * size_t(bw) + size_t(c)] &= 0xFFFFFFu;
        const int saved = SaveDC(m_dc);
        if (drawn) {
          ExtSelectClipRgn(m_dc, drawn, RGN_AND);
          DeleteObject(drawn);
        }
        stretchPart(pixels, bw, bh, c0, r0, c1, r1, x0, y0, x1, y1);
        RestoreDC(m_dc, saved);
      }
    }
  }

  struct Batch {
    std::vector<POINT> points;
    std::vector<DWORD> counts;
  };
  using PenKey = std::tuple<ODCOLORREF, int, bool>;

  void releaseBuffer() {
    if (m_mem && m_old) SelectObject(m_mem, m_old);
    if (m_bmp) DeleteObject(m_bmp);
    if (m_mem) DeleteDC(m_mem);
    m_mem = nullptr; m_bmp = nullptr; m_old = nullptr; m_bits = nullptr;
    m_bufW = m_bufH = 0;
  }

  // One-pixel solid lines straight into the back buffer, pixel for pixel as GDI draws them (from the
  // floored points, the last point left out), clipped to the clip rectangle.
  void directPolyline(ODCOLORREF color, const OdGePoint2d* p, size_t n, bool closed) {
    if (m_gdiPending) { GdiFlush(); m_gdiPending = false; }
    const uint32_t c = (ODGETRED(color) << 16) | (ODGETGREEN(color) << 8) | ODGETBLUE(color);
    if (n == 1) { plot(clampi(p[0].x), clampi(p[0].y), c); return; }
    for (size_t i = 1; i < n; ++i) segment(clampi(p[i - 1].x), clampi(p[i - 1].y), clampi(p[i].x), clampi(p[i].y), c);
    if (closed && n > 2) segment(clampi(p[n - 1].x), clampi(p[n - 1].y), clampi(p[0].x), clampi(p[0].y), c);
  }
  // Fills the loops by the even-odd rule straight into the back buffer: the pixels whose centres lie inside.
  void directPolygon(ODCOLORREF color, const OdGePoint2d* p, const uint32_t* loops, size_t numLoops) {
    if (m_gdiPending) { GdiFlush(); m_gdiPending = false; }
    const uint32_t c = (ODGETRED(color) << 16) | (ODGETGREEN(color) << 8) | ODGETBLUE(color);
    size_t total = 0;
    for (size_t i = 0; i < numLoops; ++i) total += loops[i];
    if (total < 3) return;
    double ymin = p[0].y, ymax = p[0].y;
    for (size_t i = 1; i < total; ++i) { ymin = std::min(ymin, p[i].y); ymax = std::max(ymax, p[i].y); }
    if (!(ymax > ymin)) return;
    long y0 = std::max(m_ct, long(clampi(ymin - 0.5)) + 1), y1 = std::min(m_cb - 1, long(clampi(ymax - 0.5)));
    for (long y = y0; y <= y1; ++y) {
      const double sy = y + 0.5;
      m_xs.clear();
      size_t base = 0;
      for (size_t l = 0; l < numLoops; ++l) {
        const size_t n = loops[l];
        for (size_t i = 0; i < n; ++i) {
          const OdGePoint2d& a = p[base + i];
          const OdGePoint2d& b = p[base + (i + 1 == n ? 0 : i + 1)];
          if ((a.y <= sy) == (b.y <= sy)) continue;
          m_xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        base += n;
      }
      std::sort(m_xs.begin(), m_xs.end());
      uint32_t* row = m_bits + size_t(y) * size_t(m_bufW);
      for (size_t i = 0; i + 1 < m_xs.size(); i += 2) {
        // centres x + 0.5 in [xa, xb)
        long xa = std::max(m_cl, long(clampi(m_xs[i] - 0.5)) + 1);
        long xb = std::min(m_cr - 1, long(clampi(m_xs[i + 1] - 0.5)));
        if (double(xb) + 0.5 == m_xs[i + 1]) --xb;
        for (long x = xa; x <= xb; ++x) row[x] = c;
      }
    }
  }
  void plot(long x, long y, uint32_t c) {
    if (x >= m_cl && x < m_cr && y >= m_ct && y < m_cb) m_bits[size_t(y) * size_t(m_bufW) + size_t(x)] = c;
  }
  void segment(long x0, long y0, long x1, long y1, uint32_t c) {
    long dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) return;
    long adx = std::labs(dx), ady = std::labs(dy);
    long steps = std::max(adx, ady);
    // A segment with both ends in the clip rectangle keeps all its pixels (they lie between its ends): no clipping
    // arithmetic and no test a pixel.
    if (x0 >= m_cl && x0 < m_cr && x1 >= m_cl && x1 < m_cr && y0 >= m_ct && y0 < m_cb && y1 >= m_ct && y1 < m_cb) {
      step<false>(x0, y0, dx, dy, 0, steps, c);
      return;
    }
    // clip the parameter range [0, 1) to the clip rectangle first: far points cost nothing
    double t0 = 0, t1 = 1;
    const double pp[4] = {-double(dx), double(dx), -double(dy), double(dy)};
    const double qq[4] = {double(x0 - m_cl + 1), double(m_cr - x0), double(y0 - m_ct + 1), double(m_cb - y0)};
    for (int i = 0; i < 4; ++i) {
      if (pp[i] == 0) { if (qq[i] < 0) return; continue; }
      double r = qq[i] / pp[i];
      if (pp[i] < 0) { if (r > t1) return; t0 = std::max(t0, r); }
      else { if (r < t0) return; t1 = std::min(t1, r); }
    }
    // Bresenham over the whole segment, skipping the steps outside the clipped range
    long first = std::max(0L, long(t0 * double(steps)) - 1), last = std::min(steps, long(t1 * double(steps)) + 2);
    if (first >= last) return;
    step<true>(x0, y0, dx, dy, first, last, c);
  }
  // Steps first..last - 1 of the segment from (x0, y0) by (dx, dy), each a pixel, tested against the clip when
  // kClipped.
  template <bool kClipped>
  void step(long x0, long y0, long dx, long dy, long first, long last, uint32_t c) {
    const long adx = std::labs(dx), ady = std::labs(dy), sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    // Step i of the major axis moves the minor one by (2 i minor + major) / (2 major), rounded down: divided
    // once at the first step, then carried as a remainder (one 64-bit division a pixel is dear on 32 bits).
    const bool xMajor = adx >= ady;
    const long major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int64_t den = 2 * int64_t(major), num = 2 * int64_t(first) * minor + major;
    long q;
    // Ends are held within +-1e8 (clampi): den is below 2^29, and the remainder plus a step stays in 32 bits.
    uint32_t r;
    // Both are at least zero; in 32 bits, as they nearly always fit, the division is the processor's own.
    if (uint64_t(num) <= UINT32_MAX) {
      q = long(uint32_t(num) / uint32_t(den));
      r = uint32_t(num) % uint32_t(den);
    } else {
      q = long(num / den);
      r = uint32_t(num % den);
    }
    const uint32_t den32 = uint32_t(den), minor2 = 2 * uint32_t(minor);
    long x = xMajor ? x0 + sx * first : x0 + sx * q, y = xMajor ? y0 + sy * q : y0 + sy * first;
    if (kClipped) {
      // along the major axis every step, along the minor one where the remainder carries
      long& along = xMajor ? x : y;
      long& across = xMajor ? y : x;
      const long alongStep = xMajor ? sx : sy, acrossStep = xMajor ? sy : sx;
      for (long i = first; i < last; ++i) {
        plot(x, y, c);
        along += alongStep;
        r += minor2;
        if (r >= den32) {
          r -= den32;
          across += acrossStep;
        }
      }
    } else {
      const ptrdiff_t row = ptrdiff_t(m_bufW);
      const ptrdiff_t alongStep = xMajor ? sx : sy * row, acrossStep = xMajor ? sy * row : sx;
      uint32_t* px = m_bits + size_t(y) * size_t(m_bufW) + size_t(x);
      for (long i = first; i < last; ++i) {
        *px = c;
        px += alongStep;
        r += minor2;
        if (r >= den32) {
          r -= den32;
          px += acrossStep;
        }
      }
    }
  }

  Batch& batchOf(const OdGsDrawStyle& s) {
    PenKey key = std::make_tuple(s.color, s.widthPx, s.highlighted);
    if (m_lastBatch && m_lastKey == key) return *m_lastBatch;
    m_lastKey = key;
    m_lastBatch = &m_batches[key];
    return *m_lastBatch;
  }
  // Draws the gathered polylines, one call per pen.
  void flush() {
    if (!m_pending) return;
    for (auto& kv : m_batches) {
      Batch& b = kv.second;
      if (b.counts.empty()) continue;
      OdGsDrawStyle s;
      s.color = std::get<0>(kv.first);
      s.widthPx = std::get<1>(kv.first);
      s.highlighted = std::get<2>(kv.first);
      SelectObject(m_dc, pen(s));
      PolyPolyline(m_dc, b.points.data(), b.counts.data(), DWORD(b.counts.size()));
      b.points.clear();
      b.counts.clear();
    }
    m_pending = 0;
    m_gdiPending = true;
  }
  void releaseObjects() {
    for (auto& kv : m_pens) DeleteObject(kv.second);
    for (auto& kv : m_brushes) DeleteObject(kv.second);
    for (auto& kv : m_fonts) DeleteObject(kv.second.font);
    m_pens.clear();
    m_brushes.clear();
    m_fonts.clear();
    m_batches.clear();
    m_lastBatch = nullptr;
  }

  // The pixel of a coordinate (floored), held within +-1e8.
  static int clampi(double v) {
    if (!(v > -1.0e8)) return -100000000;
    if (v > 1.0e8) return 100000000;
    int i = int(v);
    return i - (v < double(i));
  }
  void toPoints(const OdGePoint2d* p, size_t n) {
    m_pts.resize(n);
    for (size_t i = 0; i < n; ++i) { m_pts[i].x = clampi(p[i].x); m_pts[i].y = clampi(p[i].y); }
  }
  HPEN pen(const OdGsDrawStyle& s) {
    auto key = std::make_tuple(s.color, s.widthPx, s.highlighted);
    auto it = m_pens.find(key);
    if (it != m_pens.end()) return it->second;
    HPEN p;
    if (s.highlighted) p = CreatePen(PS_DOT, 1, COLORREF(s.color));
    else if (s.widthPx > 1) {
      LOGBRUSH lb = {BS_SOLID, COLORREF(s.color), 0};
      p = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, DWORD(s.widthPx), &lb, 0, nullptr);
    } else p = CreatePen(PS_SOLID, 1, COLORREF(s.color));
    m_pens[key] = p;
    return p;
  }
  // Fonts of a fixed em of kEm logical units, the world transform giving each text its size, with the
  // height of their capitals taken as ascent less internal leading.
  struct FontEntry {
    HFONT font = nullptr;
    double capUnits = kEm;
  };
  static constexpr int kEm = 200;
  const FontEntry& font(const OdString& typeface, bool bold, bool italic) {
    std::wstring face = faceOf(typeface);
    FontKey key(face, bold, italic);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    FontEntry e;
    e.font = CreateFontW(-kEm, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
    e.capUnits = kEm / kOdGiTrueTypeEmPerHeight;
    if (e.font) {
      // measured with the identity transform, in the font's own logical units
      HDC dc = CreateCompatibleDC(nullptr);
      if (dc) {
        HGDIOBJ old = SelectObject(dc, e.font);
        TEXTMETRICW tm = {};
        if (GetTextMetricsW(dc, &tm) && tm.tmAscent - tm.tmInternalLeading > kEm / 4 && tm.tmAscent - tm.tmInternalLeading <= kEm)
          e.capUnits = double(tm.tmAscent - tm.tmInternalLeading);
        SelectObject(dc, old);
        DeleteDC(dc);
      }
    }
    return m_fonts.emplace(key, e).first->second;
  }
  HBRUSH brush(ODCOLORREF c) {
    auto it = m_brushes.find(c);
    if (it != m_brushes.end()) return it->second;
    HBRUSH b = CreateSolidBrush(COLORREF(c));
    m_brushes[c] = b;
    return b;
  }
  // A TrueType face from the style ("arial.ttf" gives "arial"); shape fonts fall back to Arial.
  static std::wstring faceOf(const OdString& typeface) {
    std::wstring f = typeface.str();
    size_t slash = f.find_last_of(L"\\/");
    if (slash != std::wstring::npos) f = f.substr(slash + 1);
    size_t dot = f.rfind(L'.');
    if (dot != std::wstring::npos) {
      std::wstring ext = f.substr(dot);
      for (auto& c : ext) c = wchar_t(towlower(c));
      if (ext == L".shx") return L"Arial";
      f = f.substr(0, dot);
    }
    if (f.empty() || f.size() >= LF_FACESIZE) return L"Arial";
    return f;
  }

  HDC m_dc = nullptr, m_mem = nullptr;
  HBITMAP m_bmp = nullptr;
  uint32_t* m_bits = nullptr;  // of the back buffer
  long m_bufW = 0, m_bufH = 0;
  bool m_direct = false;       // drawing into the back buffer, whose bits are at hand
  bool m_paper = false;        // the target is a printer or a metafile
  bool m_rectOnly = true;      // the clip is the rectangle m_cl, m_ct, m_cr, m_cb alone
  bool m_gdiPending = false;   // GDI drew since the bits were last written
  long m_cl = 0, m_ct = 0, m_cr = 0, m_cb = 0;
  HGDIOBJ m_old = nullptr;
  int m_saved = 0;
  long m_w = 0, m_h = 0;
  std::vector<POINT> m_pts;
  std::vector<double> m_xs;
  std::vector<INT> m_counts;
  std::vector<INT> m_advances;  // of the text being drawn
  std::map<PenKey, Batch> m_batches;
  Batch* m_lastBatch = nullptr;
  PenKey m_lastKey;
  size_t m_pending = 0;  // points gathered and not yet drawn
  OdGsImageCache m_images{odgsDecodeImageWic};
  std::map<PenKey, HPEN> m_pens;
  std::map<ODCOLORREF, HBRUSH> m_brushes;
  using FontKey = std::tuple<std::wstring, bool, bool>;
  std::map<FontKey, FontEntry> m_fonts;
};

OdGsGdiDevice::OdGsGdiDevice() : m_target(std::make_unique<OdGsGdiTarget>()) {
  properties().declare("WindowHWND", OdGsVariant(0LL));
  properties().declare("WindowHDC", OdGsVariant(0LL));
  properties().declare("DoubleBufferEnabled", OdGsVariant(true));
}

OdGsGdiDevice::~OdGsGdiDevice() = default;

void OdGsGdiDevice::update(OdGsDCRect*) {
  if (OdGsRenderTarget* target = beginUpdate()) {
    odgsDrawViews(*this, *target);
    endUpdate();
  }
  if (userGiContext()) userGiContext()->endUpdate();
}

OdGsRenderTarget* OdGsGdiDevice::beginUpdate() {
  HDC dc = reinterpret_cast<HDC>(static_cast<intptr_t>(properties().getAt(L"WindowHDC").asInt()));
  HWND wnd = reinterpret_cast<HWND>(static_cast<intptr_t>(properties().getAt(L"WindowHWND").asInt()));
  if (!dc && wnd && IsWindow(wnd)) {
    dc = GetDC(wnd);
    m_windowDc = dc;
    if (width() == 0 || height() == 0) {
      RECT rc;
      GetClientRect(wnd, &rc);
      onSize(OdGsDCRect(OdGsDCPoint(rc.left, rc.bottom), OdGsDCPoint(rc.right, rc.top)));
    }
  }
  if (!dc || width() == 0 || height() == 0) { endUpdate(); return nullptr; }
  m_target->target = dc;
  m_target->doubleBuffer = properties().getAt(L"DoubleBufferEnabled").asBool();
  m_target->overlay = m_overlay;
  return m_target.get();
}

void OdGsGdiDevice::endUpdate() {
  HWND wnd = reinterpret_cast<HWND>(static_cast<intptr_t>(properties().getAt(L"WindowHWND").asInt()));
  if (m_windowDc && wnd) ReleaseDC(wnd, static_cast<HDC>(m_windowDc));
  m_windowDc = nullptr;
}

void odgsRegisterWinGdiModule() {
  odgsRegisterModule(L"WinGDI.txv", [] { return OdGsDevicePtr(odMake<OdGsGdiDevice>()); });
}
