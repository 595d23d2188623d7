// The rules every boxed shape shares: layout through whole pixels, grips, bounds, the paint order and the shape's
// file element.
#include "markup/KVMarker.h"

#include <algorithm>

#include "framework/DC.h"
#include "markup/KVGdiCanvas.h"
#include "view/DwgCtrl.h"

void CKVMarker::FillShape(CKVCanvas&)
{
}

void CKVMarker::DrawOutlineAt(CKVCanvas&, POINT, POINT, POINT, POINT, POINT)
{
}

// Wraps the device context in a canvas and calls the virtual overload, so a shape writes its
// outline code once.
void CKVMarker::DrawOutlineAt(CDC* pDC, POINT tl, POINT tr, POINT br, POINT bl, POINT m)
{
    CKVGdiCanvas canvas(pDC, GdiCache());
    DrawOutlineAt(canvas, tl, tr, br, bl, m);
}

void CKVMarker::DrawRubberBand(CDC*, int, int, int, int)
{
}

void CKVMarker::GetDeviceBox(POINT& a, POINT& b, POINT& t) const
{
    // Preset so that the points hold defined values whatever the conversions do.
    a = b = t = {0, 0};
    WorldToDevice(m_ptBoxMin, a);
    WorldToDevice(m_ptBoxMax, b);
    WorldToDevice(m_ptMark, t);
}

// Edits the shape in pixels: the dragged grip replaces the coordinates it governs and
// LayoutFromDevice rebuilds the rest. With a = (10, 50) and b = (40, 20), dragging the upper-left
// grip to (5, 12) gives a = (5, 50) and b = (40, 12). Corners dragged past each other need no care
// here, as the layout sorts them.
void CKVMarker::MoveGrip(const CKVGePoint& pt, int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_grips.size()))
        return;
    POINT q = {0, 0}, a, b, t;
    WorldToDevice(pt, q);
    GetDeviceBox(a, b, t);
    switch (nIndex)
    {
    case kGripBoxMin:
        a = q;
        break;
    case kGripUpperLeft:
        a.x = q.x;
        b.y = q.y;
        break;
    case kGripBoxMax:
        b = q;
        break;
    case kGripLowerRight:
        a.y = q.y;
        b.x = q.x;
        break;
    // The centre grip shifts both corners and the tip by one offset, measured from the grip's
    // stored point, so the shape keeps its size and its leader.
    case kGripCentre:
    {
        POINT c = {0, 0};
        WorldToDevice(m_grips[kGripCentre].m_ptGrip, c);
        const LONG dx = q.x - c.x, dy = q.y - c.y;
        for (POINT* p : {&a, &b, &t})
        {
            p->x += dx;
            p->y += dy;
        }
        break;
    }
    case kGripTip:
        t = q;
        break;
    default:
        return;
    }
    LayoutFromDevice(a, b, t);
}

// Unless the box is upright on screen, takes the pixels of the stored corners and lays the shape
// out again, which picks new corners from the sorted pixels.
void CKVMarker::UpdateLayout()
{
    if (IsUprightOnScreen())
        return;
    POINT a, b, t;
    GetDeviceBox(a, b, t);
    LayoutFromDevice(a, b, t);
}

void CKVMarker::SetBoxFromDevice(int x1, int y1, int x2, int y2)
{
    LayoutFromDevice({x1, y1}, {x2, y2}, DefaultTip({x1, y1}, {x2, y2}));
}

// Sorts the corners so that lo is the lower left and hi the upper right; pixel y grows downwards,
// so lo takes the larger y. Corners (40, 20) and (10, 50) give lo = (10, 50) and hi = (40, 20).
// LayoutTextBox overrides rely on this order.
void CKVMarker::LayoutFromDevice(POINT a, POINT b, POINT t)
{
    const POINT lo = {std::min(a.x, b.x), std::max(a.y, b.y)};
    const POINT hi = {std::max(a.x, b.x), std::min(a.y, b.y)};
    DeviceToWorld(t.x, t.y, m_ptMark);
    DeviceToWorld(lo.x, lo.y, m_ptBoxMin);
    DeviceToWorld(hi.x, hi.y, m_ptBoxMax);
    LayoutTextBox(lo, hi);
}

void CKVMarker::LayoutTextBox(POINT lo, POINT hi)
{
    SetTextBoxInset(lo, hi, 0);
}

// Moves both corners inwards, with y signs for pixels that grow downwards: lo = (10, 50) and hi =
// (40, 20) with inset 4 become (14, 46) and (36, 24).
void CKVMarker::SetTextBoxInset(POINT lo, POINT hi, int nInset)
{
    SetTextBoxAtPixels({lo.x + nInset, lo.y - nInset}, {hi.x - nInset, hi.y + nInset});
}

void CKVMarker::SetTextBoxAtPixels(POINT lo, POINT hi)
{
    CKVGePoint textMin = m_ptTextMin, textMax = m_ptTextMax;
    DeviceToWorld(lo.x, lo.y, textMin);
    DeviceToWorld(hi.x, hi.y, textMax);
    SetTextBox(textMin, textMax);
}

// A tenth of the width in from the left and a quarter of the height below the box: (100,
// 100)-(200, 180) gives (110, 200).
POINT CKVMarker::DefaultTip(POINT a, POINT b)
{
    const LONG left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const LONG top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    return {left + (right - left) / 10, bottom + (bottom - top) / 4};
}

POINT CKVMarker::CentreOf(POINT a, POINT b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

void CKVMarker::RebuildGrips()
{
    RebuildBoxGrips(kGripCount);
}

// Places the first nCount grips, making new objects only when the count changes; otherwise the
// existing ones are moved. The order of pix must match the grip indices that MoveGrip switches on.
void CKVMarker::RebuildBoxGrips(int nCount)
{
    POINT a = {0, 0}, b = {0, 0};
    WorldToDevice(m_ptBoxMin, a);
    WorldToDevice(m_ptBoxMax, b);
    const POINT pix[kGripTip] = {a, {a.x, b.y}, b, {b.x, a.y}, CentreOf(a, b)};
    CKVGePoint pts[kGripCount];
    for (int i = 0; i < kGripTip; ++i)
        DeviceToWorld(pix[i].x, pix[i].y, pts[i]);
    // The tip is taken straight from its world point, without the trip through whole pixels.
    pts[kGripTip] = m_ptMark;

    nCount = std::clamp(nCount, 0, static_cast<int>(kGripCount));
    if (m_grips.size() != static_cast<size_t>(nCount))
    {
        m_grips.clear();
        for (int i = 0; i < nCount; ++i)
        {
            m_grips.emplace_back(m_pView);
            m_grips.back().SetMarker(this);
        }
    }
    for (int i = 0; i < nCount; ++i)
        m_grips[i].SetPoint(pts[i], m_pView);
}

// Bounds of box and tip together: first is the lower left, second the upper right, which is why
// Redraw takes its top from second.y.
void CKVMarker::GetDeviceBounds(POINT& first, POINT& second)
{
    POINT p[3];
    GetDeviceBox(p[0], p[1], p[2]);
    first = second = p[0];
    for (const POINT& q : p)
    {
        first.x = std::min(first.x, q.x);
        first.y = std::max(first.y, q.y);
        second.x = std::max(second.x, q.x);
        second.y = std::min(second.y, q.y);
    }
}

// Grips exist only while the shape is selected; once they are cleared, MoveGrip rejects every
// index.
void CKVMarker::DrawGrips(CKVCanvas& canvas)
{
    if (!m_bSelected)
    {
        m_grips.clear();
        return;
    }
    RebuildGrips();
    for (CKVGridPoint& grip : m_grips)
        grip.DrawOn(canvas, TRUE);
}

BOOL CKVMarker::GetFilledRect(RECT&) const
{
    return FALSE;
}

RECT CKVMarker::GetDeviceBoxRect() const
{
    POINT a, b, t;
    GetDeviceBox(a, b, t);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Hidden and transparent shapes cover nothing. The last test rejects boxes too small for their
// inset: an ellipse 4 pixels wide gets a half width of 4 * 7 / 20 - 2 = -1, so left exceeds right.
BOOL CKVMarker::GetCoverRect(RECT& rc) const
{
    if (m_nHideType != 0 || m_bTransparent || !GetFilledRect(rc))
        return FALSE;
    return rc.left < rc.right && rc.top < rc.bottom;
}

COLORREF CKVMarker::FillColour() const
{
    return m_bMarkEnable ? m_crFill : RGB(0xA0, 0xA0, 0xA0);
}

// The order matters: the fill would hide anything drawn before it, and the grips must stay on top.
void CKVMarker::PaintBoxed(CKVCanvas& canvas)
{
    if (!m_bTransparent)
        FillShape(canvas);
    DrawShape(canvas, TRUE);
    // Qualified on purpose: a virtual call would reach the shape's own DrawOn, which comes back
    // here through DrawBoxed without end.
    CKVMarker::DrawOn(canvas, TRUE);
    DrawGrips(canvas);
}

int CKVMarker::DrawBoxed(CKVCanvas& canvas)
{
    if (m_nHideType != 0)
        return 0;
    PaintBoxed(canvas);
    return 1;
}

void CKVMarker::Redraw(CDC* pDC)
{
    POINT first = {0, 0}, second = {0, 0};
    GetDeviceBounds(first, second);
    if (m_pView && m_pView->GetSafeHwnd())
    {
        const RECT rc = {first.x, second.y, second.x, first.y};
        m_pView->InvalidateRect(&rc, TRUE);
    }
    // The text height is kept in pixels, so its world value is worked out again at the current
    // scale before painting.
    m_dTextHeight = DeviceLengthToWorld(m_nTextHeightPx);
    CKVGdiCanvas canvas(pDC, GdiCache());
    PaintBoxed(canvas);
}
