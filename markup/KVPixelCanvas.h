// CKVPixelCanvas: the markup canvas over a 32-bit pixel buffer whose bitmap is selected into a memory device context
// (the display device's back buffer). Solid one-pixel lines, rectangles, polygon fills and texts are written into
// the pixels by our own loops, pixel for pixel as GDI draws them, without a GDI call each. Arcs, ellipses and
// rounded corners are copied from what GDI drew for the same shape before (CKVStampCache). Dotted pens, far
// coordinates and shapes without a stamp go to GDI on the memory device context, in drawing order.
#pragma once

#include <vector>

#include "framework/DC.h"
#include "markup/KVGdiCanvas.h"
#include "markup/KVGlyphCache.h"
#include "markup/KVStampCache.h"

class CKVPixelCanvas : public CKVCanvas, private KVHiddenPixels
{
public:
    // pixels: the buffer of the bitmap selected into hdc. The caches are the view's, kept across frames.
    CKVPixelCanvas(const KVPixels& pixels, HDC hdc, CKVGdiCache* pGdiCache, CKVGlyphCache* pGlyphs,
                   CKVStampCache* pStamps);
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
    bool KeepsCovers() const override { return true; }
    void AddCover(const RECT& rc, int nItem) override;
    bool BeginItem(int nItem, const void* pOwner, const RECT* pBounds) override;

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
    // Whether some and whether all of the tiles rc touches on the buffer lie under covers of items after the current
    // one (both false when it touches none).
    void CoveredTiles(const RECT& rc, bool& bSome, bool& bAll) const;
    bool Hides(const RECT& rc) const override;
    // Whether the pixel lies under a cover of an item after the current one.
    bool IsCovered(long x, long y) const noexcept
    {
        return m_tileCovers[size_t(y >> kTileShift) * size_t(m_nTileColumns) + size_t(x >> kTileShift)] > m_nItem;
    }
    void FillNormalRect(const RECT& rc, uint32_t c);
    // Span(y, x0, x1, c) for every y from yTop up to yEnd.
    void FillRows(long yTop, long yEnd, long x0, long x1, uint32_t c);
    // The alternate-rule inside of a polygon whose points are all near.
    void FillPolygon(const POINT* pts, int nPoints, uint32_t c);
    // Starts the key of a stamp of a shape within bounds (normalised); false when the shape cannot have one.
    bool BeginStamp(const RECT& bounds, long nKind);
    void KeyOf(POINT p);
    void KeyOf(const RECT& rc);
    void KeyOf(long n) { m_key.push_back(n); }
    // Copies the stamp of the key begun, made by draw (with the stamp cache's inks, on a canvas whose coordinates
    // are moved by the shift given) when it is new; false when the shape has no usable stamp.
    template <class Draw>
    bool Stamp(COLORREF cr, Draw draw);
    template <class Draw>
    const CKVStampCache::Stamp& MakeStamp(Draw draw);
    // The stamp's outline in cr and its inside in crFill.
    void ApplyStamp(const CKVStampCache::Stamp& stamp, COLORREF cr, COLORREF crFill);
    bool StampFilledEllipse(const RECT& rc, COLORREF cr, COLORREF crFill);
    bool StampRegion(const KVRegion& region, COLORREF crFill);
    CKVStampCache::Stamp RegionStamp(const KVRegion& region) const;
    // The rectangles of the region as GDI makes it; false when GDI cannot, or they are not well formed.
    static bool WellFormedRectsOf(const KVRegion& region, std::vector<RECT>& rects);
    bool StampPath(const KVPathStep* steps, int nSteps, const KVPen& pen);

    KVPixels m_pixels;
    AttachedDC m_memDC;
    CKVGdiCanvas m_gdi;
    CKVGdiCache* m_pGdiCache;
    CKVGlyphCache* m_pGlyphs;
    CKVStampCache* m_pStamps;
    RECT m_stampBounds = {0, 0, 0, 0};
    std::vector<long> m_key;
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
    // Covers, by square tiles of the buffer: the last item whose cover holds all of the tile (-1: none).
    static const int kTileShift = 3;
    static const long kTileSize = 1L << kTileShift;
    std::vector<int> m_tileCovers;
    long m_nTileColumns = 0, m_nTileRows = 0;
    int m_nItem = -1;
    // Some of the current item's bounds lies under a later cover: its pixels are tested tile by tile.
    bool m_bItemCovered = false;
};
