/*
 * Turns each canvas call into GDI calls on one device context. A call first returns early when
 * there is no device context or too little input, then gets its pen, brush or font through the
 * cache class and puts back the drawing settings it changes. Objects arrive as a KVGdiObject whose
 * bOwned tells whether the code that uses it must also delete it. For filled areas, the parts of a
 * KVRegion are joined into a single GDI region first.
 */
#include "markup/KVGdiCanvas.h"

#include "framework/DC.h"
#include "markup/GdiScope.h"

namespace {

KVGdiObject PenOf(CKVGdiCache* pCache, const KVPen& pen)
{
    // The width has to stay 1: GDI draws a PS_DOT pen dotted only at that width, and a wider one
    // solid.
    return CKVGdiCache::PenOf(pCache, pen.bDotted ? PS_DOT : PS_SOLID, 1, pen.cr);
}

// The region of one part; null when GDI cannot make it.
HRGN RegionOf(const KVRegion::Part& part)
{
    const RECT& rc = part.rc;
    switch (part.nKind)
    {
    case KVRegion::Part::kRect: return ::CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
    // ALTERNATE is the odd-even rule that Polygon below uses too, so an outline that crosses
    // itself leaves the same holes in both.
    case KVRegion::Part::kPolygon: return ::CreatePolygonRgn(part.pts, part.nPoints, ALTERNATE);
    case KVRegion::Part::kRoundRect:
        return ::CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, part.nCornerWidth, part.nCornerHeight);
    case KVRegion::Part::kEllipse: return ::CreateEllipticRgn(rc.left, rc.top, rc.right, rc.bottom);
    }
    // A kind outside the switch ends like a failed GDI call, with null.
    return nullptr;
}

} // namespace

HRGN CreateRegionOf(const KVRegion& region)
{
    // A region without parts gives null, which FillRegion takes as nothing to draw.
    if (region.GetPartCount() == 0)
        return nullptr;
    ScopedRegion area(RegionOf(region.GetPart(0)));
    for (int i = 1; i < region.GetPartCount(); ++i)
    {
        // Each further part lives for one pass of the loop; the union gathers in area.
        ScopedRegion part(RegionOf(region.GetPart(i)));
        area.Add(part.Get());
    }
    // Release gives up the handle, or the end of the scope would delete the region the caller is
    // about to receive.
    return area.Release();
}

namespace {

// The current point kept for a scope: paths move it, the device context's owner does not see that.
class ScopedPosition
{
public:
    explicit ScopedPosition(HDC hdc) : m_hdc(hdc) { ::GetCurrentPositionEx(hdc, &m_old); }
    ~ScopedPosition() { ::MoveToEx(m_hdc, m_old.x, m_old.y, nullptr); }
    ScopedPosition(const ScopedPosition&) = delete;
    ScopedPosition& operator=(const ScopedPosition&) = delete;

private:
    HDC m_hdc;
    POINT m_old = {0, 0};
};

// While this lives, arcs run counterclockwise from start to end, whatever direction the device
// context had before.
class ScopedArcDirection
{
public:
    explicit ScopedArcDirection(HDC hdc) : m_hdc(hdc), m_nOld(::SetArcDirection(hdc, AD_COUNTERCLOCKWISE)) {}
    ~ScopedArcDirection() { ::SetArcDirection(m_hdc, m_nOld); }
    ScopedArcDirection(const ScopedArcDirection&) = delete;
    ScopedArcDirection& operator=(const ScopedArcDirection&) = delete;

private:
    HDC m_hdc;
    int m_nOld;
};

} // namespace

// The handle is read once, here; the drawing calls test and use this copy, not pDC.
CKVGdiCanvas::CKVGdiCanvas(CDC* pDC, CKVGdiCache* pCache) : m_pDC(pDC), m_hdc(HdcOf(pDC)), m_pCache(pCache)
{
}

void CKVGdiCanvas::Polyline(const POINT* pts, int nPoints, const KVPen& pen)
{
    if (!m_hdc || nPoints < 2)
        return;
    const ScopedSelect selected(m_hdc, PenOf(m_pCache, pen));
    ::Polyline(m_hdc, pts, nPoints);
}

void CKVGdiCanvas::Polygon(const POINT* pts, int nPoints, COLORREF crFill)
{
    if (!m_hdc || nPoints < 3)
        return;
    const ScopedBrush brush(m_hdc, crFill, m_pCache);
    // The null pen keeps GDI from outlining the polygon with whatever pen is selected.
    const ScopedSelect pen(m_hdc, ::GetStockObject(NULL_PEN), false);
    const int nOldMode = ::SetPolyFillMode(m_hdc, ALTERNATE);
    ::Polygon(m_hdc, pts, nPoints);
    ::SetPolyFillMode(m_hdc, nOldMode);
}

void CKVGdiCanvas::FillRect(const RECT& rc, COLORREF crFill)
{
    if (!m_hdc)
        return;
    const KVGdiObject brush = CKVGdiCache::BrushOf(m_pCache, crFill);
    ::FillRect(m_hdc, &rc, static_cast<HBRUSH>(brush.hObject));
    // A brush that is not owned must survive: the cache hands it out again.
    if (brush.bOwned)
        ::DeleteObject(brush.hObject);
}

void CKVGdiCanvas::FillRegion(const KVRegion& region, COLORREF crFill)
{
    if (!m_hdc)
        return;
    const ScopedRegion area(CreateRegionOf(region));
    if (!area.Get())
        return;
    // Taken only once the region exists, so the early return above has no brush to free.
    const KVGdiObject brush = CKVGdiCache::BrushOf(m_pCache, crFill);
    ::FillRgn(m_hdc, area.Get(), static_cast<HBRUSH>(brush.hObject));
    if (brush.bOwned)
        ::DeleteObject(brush.hObject);
}

void CKVGdiCanvas::Rectangle(const RECT& rc, const KVPen& pen)
{
    if (!m_hdc)
        return;
    const ScopedSelect selected(m_hdc, PenOf(m_pCache, pen));
    // GDI's Rectangle also fills, so the null brush is what leaves the inside untouched. The right
    // and bottom edges are exclusive: a rectangle from 0 to 10 is outlined on pixels 0 and 9.
    const ScopedSelect brush(m_hdc, ::GetStockObject(NULL_BRUSH), false);
    ::Rectangle(m_hdc, rc.left, rc.top, rc.right, rc.bottom);
}

void CKVGdiCanvas::RoundRect(const RECT& rc, int nCornerWidth, int nCornerHeight, const KVPen& pen)
{
    if (!m_hdc)
        return;
    const ScopedSelect selected(m_hdc, PenOf(m_pCache, pen));
    const ScopedSelect brush(m_hdc, ::GetStockObject(NULL_BRUSH), false);
    ::RoundRect(m_hdc, rc.left, rc.top, rc.right, rc.bottom, nCornerWidth, nCornerHeight);
}

void CKVGdiCanvas::Ellipse(const RECT& rc, const KVPen& pen, const COLORREF* pcrFill)
{
    if (!m_hdc)
        return;
    const ScopedSelect selected(m_hdc, PenOf(m_pCache, pen));
    // Without a fill colour only the outline is drawn; the stock brush is marked as not owned.
    const ScopedSelect brush(m_hdc, pcrFill ? CKVGdiCache::BrushOf(m_pCache, *pcrFill)
                                            : KVGdiObject{::GetStockObject(NULL_BRUSH), false});
    ::Ellipse(m_hdc, rc.left, rc.top, rc.right, rc.bottom);
}

void CKVGdiCanvas::Arc(const RECT& rc, POINT start, POINT end, const KVPen& pen)
{
    if (!m_hdc)
        return;
    const ScopedSelect selected(m_hdc, PenOf(m_pCache, pen));
    // The start and end points only give directions from the ellipse's centre and need not lie on
    // the curve, so the sense of rotation decides which of the two arcs is drawn.
    const ScopedArcDirection direction(m_hdc);
    ::Arc(m_hdc, rc.left, rc.top, rc.right, rc.bottom, start.x, start.y, end.x, end.y);
}

void CKVGdiCanvas::Path(const KVPathStep* steps, int nSteps, const KVPen& pen)
{
    if (!m_hdc || nSteps <= 0)
        return;
    const ScopedSelect selected(m_hdc, PenOf(m_pCache, pen));
    const ScopedArcDirection direction(m_hdc);
    const ScopedPosition position(m_hdc);
    // The steps share GDI's current point: each goes on from where the one before ended. A path
    // that does not begin with kMoveTo starts at the point the device context already had.
    for (int i = 0; i < nSteps; ++i)
    {
        const KVPathStep& s = steps[i];
        switch (s.nKind)
        {
        case KVPathStep::kMoveTo: ::MoveToEx(m_hdc, s.pt.x, s.pt.y, nullptr); break;
        case KVPathStep::kLineTo: ::LineTo(m_hdc, s.pt.x, s.pt.y); break;
        // ArcTo first draws a straight line from the current point to the arc's start, and leaves
        // the current point at the arc's end.
        case KVPathStep::kArcTo:
            ::ArcTo(m_hdc, s.rc.left, s.rc.top, s.rc.right, s.rc.bottom, s.start.x, s.start.y, s.end.x, s.end.y);
            break;
        }
    }
}

void CKVGdiCanvas::TextOut(const LOGFONTA& font, COLORREF cr, UINT nAlign, int x, int y, const char* text,
                           int nLength)
{
    if (!m_hdc || nLength <= 0)
        return;
    const ScopedSelect selected(m_hdc, CKVGdiCache::FontOf(m_pCache, font));
    const COLORREF crOld = ::SetTextColor(m_hdc, cr);
    const int nOldMode = ::SetBkMode(m_hdc, TRANSPARENT);
    // The alignment decides what (x, y) means; with TA_BASELINE and TA_LEFT it is the left end of
    // the baseline.
    const UINT nOldAlign = ::SetTextAlign(m_hdc, nAlign);
    ::TextOutA(m_hdc, x, y, text, nLength);
    ::SetTextAlign(m_hdc, nOldAlign);
    ::SetBkMode(m_hdc, nOldMode);
    ::SetTextColor(m_hdc, crOld);
}

BOOL CKVGdiCanvas::GetTextExtents(const LOGFONTA& font, const char* text, int nLength, INT* pExtents, SIZE& size)
{
    // Cleared before the checks, so that a refused call leaves a defined size.
    size = SIZE{0, 0};
    if (!m_hdc || nLength < 0)
        return FALSE;
    const ScopedSelect selected(m_hdc, CKVGdiCache::FontOf(m_pCache, font));
    // With no pointer for the fitting count, the maximum width of 0 is ignored and all characters
    // are measured. The extents are running totals: characters 6, 7 and 5 wide give 6, 13 and 18.
    return ::GetTextExtentExPointA(m_hdc, text, nLength, 0, nullptr, pExtents, &size);
}

BOOL CKVGdiCanvas::GetClipBox(RECT& rc)
{
    // An empty clip region still counts as success, with an empty rectangle.
    return m_hdc && ::GetClipBox(m_hdc, &rc) != ERROR;
}

BOOL CKVGdiCanvas::IsDrawable() const
{
    return m_hdc != nullptr;
}

CDC* CKVGdiCanvas::GetDC()
{
    return m_pDC;
}
