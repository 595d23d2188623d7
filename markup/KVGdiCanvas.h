// CKVGdiCanvas: the markup canvas over a device context: every call is the GDI call of its name, with the pens,
// brushes and fonts of the view's cache, in the device context's raster mode (an inverting mode draws the
// exclusive-or feedback of the tools). Printers and metafiles get vectors.
#pragma once

#include "markup/KVCanvas.h"

class CKVGdiCache;

// The union of the region's parts as a GDI region (the caller deletes it); null when GDI cannot make it.
HRGN CreateRegionOf(const KVRegion& region);

class CKVGdiCanvas : public CKVCanvas
{
public:
    // Draws nothing without a device context; pCache may be null (objects made for each call).
    CKVGdiCanvas(CDC* pDC, CKVGdiCache* pCache);
    CKVGdiCanvas(const CKVGdiCanvas&) = delete;
    CKVGdiCanvas& operator=(const CKVGdiCanvas&) = delete;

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

    HDC GetSafeHdc() const noexcept { return m_hdc; }

private:
    CDC* m_pDC;
    HDC m_hdc;
    CKVGdiCache* m_pCache;
};
