// The view's coordinate transforms, and the pan and zoom steps that move the active view.
#include "view/DwgCtrl.h"

#include <cmath>

#include "control/QuillonApp.h"
#include "view/KVGePoint.h"

namespace {

// Rounds a device coordinate to the nearest pixel, a half up, on either side of the origin: rounding toward zero
// would move every point left of or above the window by a pixel each time it went to a pixel and back. Far points
// at high zoom lie beyond what a pixel can hold: they stay at the edge of the pixel range (a value that is not a
// number at its origin), so the conversion is always defined.
LONG RoundPixel(double v)
{
    const double r = v + 0.5;
    if (!(r == r))
        return 0;
    constexpr double kFarthest = 2147483647.0;
    if (r >= kFarthest)
        return 2147483647L;
    if (r <= -kFarthest)
        return -2147483647L;
    // floor(r) by the conversion, which truncates, without a call to the library for every point of every frame.
    const LONG t = static_cast<LONG>(r);
    return r < t ? t - 1 : t;
}

} // namespace

OdGsView* CDwgCtrl::TransformView() const
{
    if (!m_pDevice)
        return nullptr;
    // While a page prints, markups and corners land where the printer's view puts the drawing.
    return m_bPrinting ? GetPrintView() : GetActiveView();
}

void CDwgCtrl::TransPtPixToPaper(int x, int y, CKVGePoint& pt) const
{
    TransXyPixToPaper(static_cast<double>(x), static_cast<double>(y), pt);
}

CDwgCtrl::TransformScope::TransformScope(const CDwgCtrl& view) : m_view(view), m_pOuter(view.m_pTransforms)
{
    if (OdGsView* pView = view.TransformView())
    {
        m_toDevice = pView->worldToDeviceMatrix();
        m_toWorld = m_toDevice.inverse();
        m_bValid = true;
    }
    view.m_pTransforms = this;
}

CDwgCtrl::TransformScope::~TransformScope()
{
    m_view.m_pTransforms = m_pOuter;
}

void CDwgCtrl::TransXyPixToPaper(double x, double y, CKVGePoint& pt) const
{
    OdGeMatrix3d toWorld;
    if (m_pTransforms)
    {
        if (!m_pTransforms->m_bValid)
            return;
        toWorld = m_pTransforms->m_toWorld;
    }
    else if (OdGsView* pView = TransformView())
        toWorld = pView->deviceToWorldMatrix();
    else
        return;
    OdGePoint3d w = toWorld * OdGePoint3d(x, y, 0);
    pt.m_dPtx = w.x;
    pt.m_dPty = w.y;
    pt.m_dPtz = w.z;
}

void CDwgCtrl::TransPtPaperToPix(CKVGePoint pt, POINT& pix) const
{
    TransXyzPaperToPix(pt.m_dPtx, pt.m_dPty, pt.m_dPtz, pix);
}

void CDwgCtrl::TransXyzPaperToPix(double x, double y, double z, POINT& pix) const
{
    OdGePoint3d d;
    if (m_pTransforms)
    {
        if (!m_pTransforms->m_bValid)
            return;
        d = m_pTransforms->m_toDevice * OdGePoint3d(x, y, z);
    }
    else if (OdGsView* pView = TransformView())
        d = pView->worldToDeviceMatrix() * OdGePoint3d(x, y, z);
    else
        return;
    pix.x = RoundPixel(d.x);
    pix.y = RoundPixel(d.y);
}

CRect CDwgCtrl::GetViewportRect(OdGsView* pView) const
{
    if (!pView)
        return CRect(0, 0, 0, 0);
    OdGsDCRect vp;
    pView->getViewport(vp);
    // Device pixels run down: the maximum's y is the top.
    CRect rc(static_cast<int>(vp.m_min.x), static_cast<int>(vp.m_max.y), static_cast<int>(vp.m_max.x),
             static_cast<int>(vp.m_min.y));
    rc.NormalizeRect();
    return rc;
}

void CDwgCtrl::PanViewByPixels(int dx, int dy, BOOL bPrinter)
{
    OdGsView* pView = bPrinter ? GetPrintView() : GetActiveView();
    if (!pView)
        return;
    // The drawing point under pixel p moves to p + (dx, dy): the camera moves the other way, in eye coordinates.
    OdGeMatrix3d toWorld = pView->deviceToWorldMatrix();
    OdGeMatrix3d toEye = pView->viewingMatrix();
    OdGePoint3d e0 = toEye * (toWorld * OdGePoint3d(0, 0, 0));
    OdGePoint3d e1 = toEye * (toWorld * OdGePoint3d(dx, dy, 0));
    pView->dolly(OdGeVector3d(e0.x - e1.x, e0.y - e1.y, 0));
}

void CDwgCtrl::PanByPixels(int dx, int dy)
{
    PanViewByPixels(dx, dy, FALSE);
}

void CDwgCtrl::Pan(short nXoffset, short nYoffset)
{
    if (!m_pDb)
        return;
    PanByPixels(nXoffset, nYoffset);
    RedrawNow();
}

BOOL CDwgCtrl::ZoomToPixelRect(const CRect& rcPixels)
{
    OdGsView* pView = GetActiveView();
    if (!pView || rcPixels.Width() == 0 || rcPixels.Height() == 0)
        return FALSE;
    CRect rc = rcPixels;
    rc.NormalizeRect();
    CRect vp = GetViewportRect(pView);
    if (vp.Width() <= 0 || vp.Height() <= 0)
        return FALSE;
    // The rectangle's centre comes to the viewport's centre, then the zoom makes the rectangle fill it.
    PanViewByPixels((vp.left + vp.right) / 2 - (rc.left + rc.right) / 2, (vp.top + vp.bottom) / 2 - (rc.top + rc.bottom) / 2,
                    FALSE);
    double fx = static_cast<double>(vp.Width()) / rc.Width();
    double fy = static_cast<double>(vp.Height()) / rc.Height();
    pView->zoom(fx < fy ? fx : fy);
    return TRUE;
}

void CDwgCtrl::ZoomWindowIn(short nXLeft, short nYTop, short nXRight, short nYBottom)
{
    if (!m_pDb || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // The rectangle is kept to the client area on the sides where a caller overshoots it.
    int left = nXLeft < 0 ? 0 : nXLeft;
    int top = nYTop < 0 ? 0 : nYTop;
    int right = nXRight > client.Width() ? client.Width() : nXRight;
    int bottom = nYBottom > client.Height() ? client.Height() : nYBottom;
    ZoomToPixelRect(CRect(left, top, right, bottom));
    RedrawNow();
}

void CDwgCtrl::ZoomAtCursor(int x, int y, short nDelta)
{
    if (!m_pDevice || !GetSafeHwnd())
        return;
    // x and y arrive in screen coordinates, while the transforms need client pixels.
    CPoint pt(x, y);
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    if (pt.x <= 0 || pt.x >= client.Width() || pt.y <= 0 || pt.y >= client.Height())
        return;
    double factor;
    // One usual wheel notch is 120 and passes the test; a delta from -100 to 100 does nothing. The
    // two factors nearly cancel, so a notch in and a notch out return to about the same view.
    if (nDelta > 100)
        factor = 1.333;
    else if (nDelta < -100)
        factor = 0.75;
    else
        return;
    // Remembers the drawing point under the cursor. After the zoom its new pixel is found, and the
    // pan brings it back under the cursor.
    CKVGePoint w;
    TransPtPixToPaper(pt.x, pt.y, w);
    if (OdGsView* pView = GetActiveView())
        pView->zoom(factor);
    POINT p = {pt.x, pt.y};
    TransXyzPaperToPix(w.m_dPtx, w.m_dPty, w.m_dPtz, p);
    PanViewByPixels(pt.x - p.x, pt.y - p.y, FALSE);
    RedrawNow();
}

void CDwgCtrl::FinishToolDrag()
{
    switch (g_nToolKind)
    {
    case 0:
        // With real-time panning the view has already moved during the drag, in RealTimePanStep;
        // panning here would move it again.
        if (!m_bRealTimePan)
        {
            PanByPixels(m_ptToolLast.x - m_ptToolAnchor.x, m_ptToolLast.y - m_ptToolAnchor.y);
            RedrawNow();
        }
        break;
    case 1:
    case 2:
        g_nToolKind = -1;
        break;
    case 3:
    {
        // The corners are sorted, so the window can be dragged in any direction.
        CRect rc(m_ptToolAnchor.x < m_ptToolLast.x ? m_ptToolAnchor.x : m_ptToolLast.x,
                 m_ptToolAnchor.y < m_ptToolLast.y ? m_ptToolAnchor.y : m_ptToolLast.y,
                 m_ptToolAnchor.x > m_ptToolLast.x ? m_ptToolAnchor.x : m_ptToolLast.x,
                 m_ptToolAnchor.y > m_ptToolLast.y ? m_ptToolAnchor.y : m_ptToolLast.y);
        ZoomToPixelRect(rc);
        RedrawNow();
        break;
    }
    default:
        break;
    }
    AfterViewChange();
}

void CDwgCtrl::RealTimePanStep()
{
    ::SetCursor(m_hCurPan);
    PanByPixels(m_ptToolLast.x - m_ptToolAnchor.x, m_ptToolLast.y - m_ptToolAnchor.y);
    RedrawNow();
    g_bToolActive = 0;
    AfterViewChange();
}
