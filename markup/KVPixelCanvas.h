// CKVPixelCanvas: the markup canvas over a 32-bit pixel buffer whose bitmap is selected into a memory device context
// (the display device's back buffer). Solid one-pixel lines, rectangles, polygon fills and texts are written into
// the pixels by our own loops, pixel for pixel as GDI draws them, without a GDI call each; dotted pens, arcs,
// ellipses, rounded corners and far coordinates go to GDI on the memory device context, in drawing order.
#pragma once

#include <vector>

#include "framework/DC.h"
#include "markup/KVGdiCanvas.h"
#include "markup/KVGlyphCache.h"

class CKVPixelCanvas : public CKVCanvas
{
public:
    // pixels: the buffer of the bitmap selected into hdc. The caches are the view's, kept across frames.
    CKVPixelCanvas(const KVPixels& pixels, HDC hdc, CKVGdiCache* pGdiCache, CKVGlyphCache* pGlyphs);
    ~CKVPixelCanvas() override;
    CKVPixelCanvas(const CKVPixelCanvas&) = delete;
    CKVPixelCanvas& operator=(const CKVPixelCanvas&) = delete;

    void Polyline(const POINT* pts, int nPoints, const KVPen& pen) override;
    void Polygon(const POINT* pts, int nPoints, COLORREF crFill) override;
    void FillRect(const RECT& rc, COLORREF crFill) override;
    void FillRegion(const KVRegion& region, COLORREF crFill) override;
    void Rectangle(const RECT& rc, const KVPen& pen) override;
    void RoundRect(const RECT& rc, int nCornerWidth, int nCornerHeight, const KVPen& pen) override;
    void Ellipse(const RECT& rc, const KVPen& pen, const COLORREF* pcrFill) override;
    void Arc(const RECT& rc, POINT start, POINT end, const KVPen& pen) override;
    void Path(const KVPathStep* steps, int nSteps, const KVPen& pen) override;
    void TextOut(const LOGFONTA& font, COLORREF cr, UINT nAlign, int x, int y, const char* text, int nLength) override;
    BOOL GetTextExtents(const LOGFONTA& font, const char* text, int nLength, INT* pExtents, SIZE& size) override;
    BOOL GetClipBox(RECT& rc) override;
    BOOL IsDrawable() const override;
    CDC* GetDC() override;

    // Coordinates beyond this go to GDI: our loops keep their products within 64 bits.
    static const long kMaxCoordinate = 1L << 26;

private:
    // The memory device context as a CDC for the span of the canvas.
    struct AttachedDC
    {
        explicit AttachedDC(HDC hdc) { dc.Attach(hdc); }
        ~AttachedDC() { dc.Detach(); }
        CDC dc;
    };

    // GDI for what the pixels do not take; pixels written next wait until it has drawn.
    CKVCanvas& Gdi();
    void BeforePixels();
    static bool IsNear(POINT p) noexcept;
    static uint32_t PixelOf(COLORREF cr) noexcept;
    void Segment(POINT a, POINT b, uint32_t c);
    void Span(long y, long x0, long x1, uint32_t c);
    void FillNormalRect(const RECT& rc, uint32_t c);
    // The alternate-rule inside of a polygon whose points are all near.
    void FillPolygon(const POINT* pts, int nPoints, uint32_t c);

    KVPixels m_pixels;
    AttachedDC m_memDC;
    CKVGdiCanvas m_gdi;
    CKVGdiCache* m_pGdiCache;
    CKVGlyphCache* m_pGlyphs;
    bool m_bGdiPending = false;
    struct Edge
    {
        long yTop, yEnd;   // the rows [yTop, yEnd) it crosses
        long x;            // at the current row
        long q, r, dq, dr; // stepping of x + ceil(k * dx / dy): k * dx = q * dy - r, dx = dq * dy + dr
        long dy;
    };
    std::vector<Edge> m_edges;
    std::vector<size_t> m_active;
    std::vector<long> m_xs;
};
