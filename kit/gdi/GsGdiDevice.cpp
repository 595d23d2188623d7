#include "kit/gdi/GsGdiDevice.h"
#include "kit/gs/GsModule.h"
#include <windows.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

// Turns device-space primitives into GDI calls on a device context.
class OdGsGdiTarget : public OdGsRenderTarget {
public:
  HDC target = nullptr;
  bool doubleBuffer = true;

  void beginFrame(long width, long height, ODCOLORREF background) override {
    m_w = width; m_h = height;
    m_dc = target;
    if (doubleBuffer && width > 0 && height > 0) {
      m_mem = CreateCompatibleDC(target);
      m_bmp = CreateCompatibleBitmap(target, int(width), int(height));
      if (m_mem && m_bmp) { m_old = SelectObject(m_mem, m_bmp); m_dc = m_mem; }
    }
    m_saved = SaveDC(m_dc);
    RECT rc = {0, 0, LONG(width), LONG(height)};
    HBRUSH bg = CreateSolidBrush(COLORREF(background));
    FillRect(m_dc, &rc, bg);
    DeleteObject(bg);
    SetBkMode(m_dc, TRANSPARENT);
    SetPolyFillMode(m_dc, ALTERNATE);
  }

  void setClip(double l, double t, double r, double b) override {
    HRGN rgn = CreateRectRgn(int(std::floor(l)), int(std::floor(t)), int(std::ceil(r)), int(std::ceil(b)));
    SelectClipRgn(m_dc, rgn);
    DeleteObject(rgn);
  }

  void polyline(const OdGsDrawStyle& s, const OdGePoint2d* p, size_t n, bool closed) override {
    if (n == 0) return;
    if (n == 1) { SetPixel(m_dc, clampi(p[0].x), clampi(p[0].y), COLORREF(s.color)); return; }
    toPoints(p, n);
    if (closed) m_pts.push_back(m_pts.front());
    SelectObject(m_dc, pen(s));
    Polyline(m_dc, m_pts.data(), int(m_pts.size()));
  }

  void polygon(const OdGsDrawStyle& s, const OdGePoint2d* p, const uint32_t* loops, size_t numLoops) override {
    size_t total = 0;
    m_counts.clear();
    for (size_t i = 0; i < numLoops; ++i) { total += loops[i]; m_counts.push_back(INT(loops[i])); }
    toPoints(p, total);
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    SelectObject(m_dc, brush(s.color));
    PolyPolygon(m_dc, m_pts.data(), m_counts.data(), int(m_counts.size()));
  }

  void text(const OdGsDrawStyle& s, const OdGsDeviceText& t) override {
    if (!t.text || t.text->isEmpty()) return;
    int saved = SaveDC(m_dc);
    SetGraphicsMode(m_dc, GM_ADVANCED);
    // em square of 100 logical units mapped onto the text's axes (logical y runs down)
    XFORM x;
    x.eM11 = FLOAT(t.xDir.x / 100); x.eM12 = FLOAT(t.xDir.y / 100);
    x.eM21 = FLOAT(-t.yDir.x / 100); x.eM22 = FLOAT(-t.yDir.y / 100);
    x.eDx = FLOAT(t.origin.x); x.eDy = FLOAT(t.origin.y);
    SetWorldTransform(m_dc, &x);
    HGDIOBJ oldFont = SelectObject(m_dc, font(t.typeface ? *t.typeface : OdString()));
    SetTextColor(m_dc, COLORREF(s.color));
    SetTextAlign(m_dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    const std::wstring& w = t.text->str();
    if (t.filled) {
      TextOutW(m_dc, 0, 0, w.c_str(), int(w.size()));
    } else {
      HPEN p = CreatePen(PS_SOLID, 0, COLORREF(s.color));
      HGDIOBJ oldPen = SelectObject(m_dc, p);
      BeginPath(m_dc);
      TextOutW(m_dc, 0, 0, w.c_str(), int(w.size()));
      EndPath(m_dc);
      StrokePath(m_dc);
      SelectObject(m_dc, oldPen);
      DeleteObject(p);
    }
    SelectObject(m_dc, oldFont);
    RestoreDC(m_dc, saved);
  }

  void endFrame() override {
    RestoreDC(m_dc, m_saved);
    if (m_mem) {
      BitBlt(target, 0, 0, int(m_w), int(m_h), m_mem, 0, 0, SRCCOPY);
      SelectObject(m_mem, m_old);
      DeleteObject(m_bmp);
      DeleteDC(m_mem);
      m_mem = nullptr; m_bmp = nullptr; m_old = nullptr;
    }
    for (auto& kv : m_pens) DeleteObject(kv.second);
    for (auto& kv : m_brushes) DeleteObject(kv.second);
    for (auto& kv : m_fonts) DeleteObject(kv.second);
    m_pens.clear();
    m_brushes.clear();
    m_fonts.clear();
    m_dc = nullptr;
  }

private:
  static int clampi(double v) { return int(std::max(-1.0e8, std::min(1.0e8, std::floor(v)))); }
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
  // Fonts of a fixed 100-unit em: the world transform gives each text its size.
  HFONT font(const OdString& typeface) {
    std::wstring face = faceOf(typeface);
    auto it = m_fonts.find(face);
    if (it != m_fonts.end()) return it->second;
    HFONT f = CreateFontW(-100, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                          ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
    m_fonts[face] = f;
    return f;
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
  HGDIOBJ m_old = nullptr;
  int m_saved = 0;
  long m_w = 0, m_h = 0;
  std::vector<POINT> m_pts;
  std::vector<INT> m_counts;
  std::map<std::tuple<ODCOLORREF, int, bool>, HPEN> m_pens;
  std::map<ODCOLORREF, HBRUSH> m_brushes;
  std::map<std::wstring, HFONT> m_fonts;
};

OdGsGdiDevice::OdGsGdiDevice() : m_target(std::make_unique<OdGsGdiTarget>()) {
  properties().declare("WindowHWND", OdGsVariant(0LL));
  properties().declare("WindowHDC", OdGsVariant(0LL));
  properties().declare("DoubleBufferEnabled", OdGsVariant(true));
}

OdGsGdiDevice::~OdGsGdiDevice() = default;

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
