#include "markup/KVRectangle.h"

#include <algorithm>

#include "framework/DC.h"
#include "view/DwgCtrl.h"

IMPLEMENT_DYNCREATE(CKVMarkerRect, CKVMarker)

namespace {

// Selects a GDI object into a device context for a scope; deletes it afterwards when owned.
class ScopedSelect
{
public:
    ScopedSelect(HDC hdc, HGDIOBJ obj, bool bOwned) : m_hdc(hdc), m_obj(obj), m_bOwned(bOwned)
    {
        m_old = ::SelectObject(hdc, obj);
    }
    ~ScopedSelect()
    {
        ::SelectObject(m_hdc, m_old);
        if (m_bOwned)
            ::DeleteObject(m_obj);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_obj;
    bool m_bOwned;
    HGDIOBJ m_old;
};

// The callout outline from the tip M through Q, round the four corners away from the leader's side, P and M.
bool OutlineVertices(int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m, POINT p, POINT q, POINT (&pts)[8])
{
    POINT c[4];
    switch (nSide)
    {
    case kLeaderTop: c[0] = tr, c[1] = br, c[2] = bl, c[3] = tl; break;
    case kLeaderBottom: c[0] = br, c[1] = tr, c[2] = tl, c[3] = bl; break;
    case kLeaderLeft: c[0] = bl, c[1] = br, c[2] = tr, c[3] = tl; break;
    case kLeaderRight: c[0] = br, c[1] = bl, c[2] = tl, c[3] = tr; break;
    default: return false;
    }
    const POINT v[8] = {m, q, c[0], c[1], c[2], c[3], p, m};
    std::copy(v, v + 8, pts);
    return true;
}

// P and Q of the outline: on the top and left sides P is the first base point, else the second.
void BasePoints(const KVLeader& ld, POINT& p, POINT& q)
{
    const bool firstIsP = ld.nSide == kLeaderTop || ld.nSide == kLeaderLeft;
    p = firstIsP ? ld.first : ld.second;
    q = firstIsP ? ld.second : ld.first;
}

HDC HdcOf(CDC* pDC)
{
    return pDC ? pDC->GetSafeHdc() : nullptr;
}

} // namespace

CKVMarkerRect::CKVMarkerRect()
{
    m_crLine = RGB(0xFF, 0, 0);
    m_dLineWidth = 0.0;
    m_dBordSpace = DeviceLengthToWorld(4);
}

void CKVMarkerRect::LayoutFromDevice(POINT a, POINT b, POINT t)
{
    const POINT lo = {std::min(a.x, b.x), std::max(a.y, b.y)};
    const POINT hi = {std::max(a.x, b.x), std::min(a.y, b.y)};
    DeviceToWorld(t.x, t.y, m_ptMark);
    DeviceToWorld(lo.x, lo.y, m_ptBoxMin);
    DeviceToWorld(hi.x, hi.y, m_ptBoxMax);
    const int bs = WorldLengthToDevice(m_dBordSpace);
    CKVGePoint textMin = m_ptTextMin, textMax = m_ptTextMax;
    DeviceToWorld(lo.x + bs, lo.y - bs, textMin);
    DeviceToWorld(hi.x - bs, hi.y + bs, textMax);
    SetTextBox(textMin, textMax);
}

void CKVMarkerRect::SetBoxFromDevice(int x1, int y1, int x2, int y2)
{
    const POINT lo = {std::min(x1, x2), std::max(y1, y2)};
    const POINT hi = {std::max(x1, x2), std::min(y1, y2)};
    const POINT tip = {lo.x + (hi.x - lo.x) / 10, lo.y + (lo.y - hi.y) / 4};
    LayoutFromDevice(lo, hi, tip);
}

void CKVMarkerRect::UpdateLayout()
{
    if (IsUprightOnScreen())
        return;
    POINT a = {0, 0}, b = {0, 0}, t = {0, 0};
    WorldToDevice(m_ptBoxMin, a);
    WorldToDevice(m_ptBoxMax, b);
    WorldToDevice(m_ptMark, t);
    LayoutFromDevice(a, b, t);
}

void CKVMarkerRect::ReadXml(const CXmlNode& node)
{
    ReadShapeXml(node, m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerRect::WriteXml(CString& strText) const
{
    WriteShapeXml(strText, "KVMarkerRect", m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerRect::MoveGrip(const CKVGePoint& pt, int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_grips.size()))
        return;
    POINT q = {0, 0}, a = {0, 0}, b = {0, 0}, t = {0, 0};
    WorldToDevice(pt, q);
    WorldToDevice(m_ptBoxMin, a);
    WorldToDevice(m_ptBoxMax, b);
    WorldToDevice(m_ptMark, t);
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

void CKVMarkerRect::RebuildGrips()
{
    POINT a = {0, 0}, b = {0, 0};
    WorldToDevice(m_ptBoxMin, a);
    WorldToDevice(m_ptBoxMax, b);
    const POINT pix[kGripTip] = {a, {a.x, b.y}, b, {b.x, a.y}, {(a.x + b.x) / 2, (a.y + b.y) / 2}};
    CKVGePoint pts[kGripCount];
    for (int i = 0; i < kGripTip; ++i)
        DeviceToWorld(pix[i].x, pix[i].y, pts[i]);
    pts[kGripTip] = m_ptMark;

    if (m_grips.size() != static_cast<size_t>(kGripCount))
    {
        m_grips.clear();
        for (int i = 0; i < kGripCount; ++i)
        {
            m_grips.emplace_back(m_pView);
            m_grips.back().SetMarker(this);
        }
    }
    for (int i = 0; i < kGripCount; ++i)
        m_grips[i].SetPoint(pts[i], m_pView);
}

void CKVMarkerRect::GetDeviceBounds(POINT& first, POINT& second)
{
    POINT p[3] = {{0, 0}, {0, 0}, {0, 0}};
    WorldToDevice(m_ptBoxMin, p[0]);
    WorldToDevice(m_ptBoxMax, p[1]);
    WorldToDevice(m_ptMark, p[2]);
    first = second = p[0];
    for (const POINT& q : p)
    {
        first.x = std::min(first.x, q.x);
        first.y = std::max(first.y, q.y);
        second.x = std::max(second.x, q.x);
        second.y = std::min(second.y, q.y);
    }
}

void CKVMarkerRect::DrawLeaderFrame(CDC* pDC, int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m, POINT p,
                                    POINT q)
{
    HDC hdc = HdcOf(pDC);
    POINT pts[8];
    if (!hdc || !OutlineVertices(nSide, tl, tr, br, bl, m, p, q, pts))
        return;
    ScopedSelect pen(hdc, ::CreatePen(PS_SOLID, 1, m_crLine), true);
    ::Polyline(hdc, pts, 8);
}

void CKVMarkerRect::DrawOutlineAt(CDC* pDC, POINT tl, POINT /*tr*/, POINT br, POINT /*bl*/, POINT m)
{
    KVLeader ld;
    if (ComputeLeaderAt(tl, br, m, ld) == kLeaderNone)
        return;
    POINT p, q;
    BasePoints(ld, p, q);
    DrawLeaderFrame(pDC, ld.nSide, ld.tl, ld.tr, ld.br, ld.bl, ld.mark, p, q);
}

void CKVMarkerRect::DrawPlainFrame(CDC* pDC, POINT tl, POINT br)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    ScopedSelect pen(hdc, ::CreatePen(PS_SOLID, 1, m_crLine), true);
    ScopedSelect brush(hdc, ::GetStockObject(NULL_BRUSH), false);
    // The outline through TL and (BR.x - 1, BR.y - 1).
    ::Rectangle(hdc, tl.x, tl.y, br.x, br.y);
}

void CKVMarkerRect::DrawFrame(CDC* pDC)
{
    KVLeader ld;
    if (ComputeLeader(ld) == kLeaderNone)
    {
        DrawPlainFrame(pDC, ld.tl, ld.br);
        return;
    }
    POINT p, q;
    BasePoints(ld, p, q);
    DrawLeaderFrame(pDC, ld.nSide, ld.tl, ld.tr, ld.br, ld.bl, ld.mark, p, q);
}

void CKVMarkerRect::FillShape(CDC* pDC)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    KVLeader ld;
    ComputeLeader(ld);
    const COLORREF cr = m_bMarkEnable ? m_crFill : RGB(0xA0, 0xA0, 0xA0);
    HBRUSH hBrush = ::CreateSolidBrush(cr);
    ScopedSelect brush(hdc, hBrush, true);
    if (ld.nSide == kLeaderNone)
    {
        const RECT rc = {ld.tl.x, ld.tl.y, ld.br.x, ld.br.y};
        ::FillRect(hdc, &rc, hBrush);
        return;
    }
    POINT p, q, pts[8];
    BasePoints(ld, p, q);
    OutlineVertices(ld.nSide, ld.tl, ld.tr, ld.br, ld.bl, ld.mark, p, q, pts);
    ScopedSelect pen(hdc, ::GetStockObject(NULL_PEN), false);
    const int oldMode = ::SetPolyFillMode(hdc, ALTERNATE);
    ::Polygon(hdc, pts, 7);
    ::SetPolyFillMode(hdc, oldMode);
}

void CKVMarkerRect::DrawGrips(CDC* pDC)
{
    if (!m_bSelected)
    {
        m_grips.clear();
        return;
    }
    RebuildGrips();
    for (CKVGridPoint& grip : m_grips)
        grip.Draw(pDC, TRUE);
}

int CKVMarkerRect::Draw(CDC* pDC, BOOL bDraw)
{
    if (m_nHideType != 0)
        return 0;
    if (!m_bTransparent)
        FillShape(pDC);
    DrawFrame(pDC);
    CKVMarker::Draw(pDC, bDraw);
    DrawGrips(pDC);
    return 1;
}

void CKVMarkerRect::Redraw(CDC* pDC)
{
    POINT first = {0, 0}, second = {0, 0};
    GetDeviceBounds(first, second);
    if (m_pView)
    {
        const RECT rc = {first.x, second.y, second.x, first.y};
        m_pView->InvalidateRect(&rc, TRUE);
    }
    m_dTextHeight = DeviceLengthToWorld(m_nTextHeightPx);
    if (!m_bTransparent)
        FillShape(pDC);
    DrawFrame(pDC);
    CKVMarker::Draw(pDC, TRUE);
    DrawGrips(pDC);
}
