#include "markup/KVDrawMarker.h"

#include <algorithm>
#include <cmath>

#include "framework/DC.h"
#include "markup/GdiScope.h"
#include "markup/KVInPlaceEdit.h"
#include "markup/KVMarker.h"
#include "markup/KVRedLine.h"
#include "view/DwgCtrl.h"

namespace {

// Inverts the destination with a black one-pixel pen for a scope; the raster operation goes back to copying.
class InvertScope
{
public:
    InvertScope(HDC hdc, int nPenStyle) : m_hdc(hdc), m_pen(::CreatePen(nPenStyle, 1, RGB(0, 0, 0)))
    {
        m_oldPen = ::SelectObject(hdc, m_pen);
        m_oldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
        m_nOldBk = ::SetBkMode(hdc, TRANSPARENT);
        ::SetROP2(hdc, R2_NOT);
    }
    ~InvertScope()
    {
        ::SetROP2(m_hdc, R2_COPYPEN);
        ::SetBkMode(m_hdc, m_nOldBk);
        ::SelectObject(m_hdc, m_oldBrush);
        ::SelectObject(m_hdc, m_oldPen);
        ::DeleteObject(m_pen);
    }
    InvertScope(const InvertScope&) = delete;
    InvertScope& operator=(const InvertScope&) = delete;

private:
    HDC m_hdc;
    HPEN m_pen;
    HGDIOBJ m_oldPen, m_oldBrush;
    int m_nOldBk;
};

void Line(HDC hdc, POINT a, POINT b)
{
    ::MoveToEx(hdc, a.x, a.y, nullptr);
    ::LineTo(hdc, b.x, b.y);
}

} // namespace

CKVDrawMarker::~CKVDrawMarker()
{
    EndEdit();
}

void CKVDrawMarker::EndEdit()
{
    CKVInPlaceEdit* pEdit = m_pEdit;
    m_pEdit = nullptr;
    if (pEdit)
        pEdit->EndEdit();
}

void CKVDrawMarker::ForgetMarkups()
{
    EndEdit();
    m_gripEdit.SetMarker(nullptr);
    m_nGripIndex = -1;
    if (m_bGripEdit || m_nKind == kKindGripDrag)
    {
        m_bGripEdit = FALSE;
        m_bDragging = FALSE;
        m_nKind = kKindNone;
    }
}

void CKVDrawMarker::DrawBandOutline(CDC* pDC, POINT a, POINT b)
{
    HDC hdc = pDC->GetSafeHdc();
    const LONG L = std::min(a.x, b.x), R = std::max(a.x, b.x);
    const LONG T = std::min(a.y, b.y), B = std::max(a.y, b.y);
    const LONG w = R - L, h = B - T;
    const POINT tip = {L + w / 10, B + h / 4};
    const POINT base1 = {L + w / 5, B}, base2 = {L + 2 * (w / 5), B};
    switch (m_nKind)
    {
    case kKindRect:
    {
        InvertScope inv(hdc, PS_DOT);
        const POINT pts[] = {tip, base2, {R, B}, {R, T}, {L, T}, {L, B}, base1, tip};
        ::Polyline(hdc, pts, 8);
        break;
    }
    case kKindCirRect:
    {
        InvertScope inv(hdc, PS_SOLID);
        const LONG rx = w / 6, ry = h / 6;
        // Edges between the corner arcs, the bottom one open between the leader's base points.
        Line(hdc, {R - rx, T}, {L + rx, T});
        Line(hdc, {L, T + ry}, {L, B - ry});
        Line(hdc, {L + rx, B}, base1);
        Line(hdc, base2, {R - rx, B});
        Line(hdc, {R, B - ry}, {R, T + ry});
        // Quarter ellipses in the corner squares, counter-clockwise.
        ::Arc(hdc, R - 2 * rx, T, R, T + 2 * ry, R, T + ry, R - rx, T);
        ::Arc(hdc, L, T, L + 2 * rx, T + 2 * ry, L + rx, T, L, T + ry);
        ::Arc(hdc, L, B - 2 * ry, L + 2 * rx, B, L, B - ry, L + rx, B);
        ::Arc(hdc, R - 2 * rx, B - 2 * ry, R, B, R - rx, B, R, B - ry);
        Line(hdc, base1, tip);
        Line(hdc, base2, tip);
        break;
    }
    case kKindEllipse:
    {
        InvertScope inv(hdc, PS_SOLID);
        const POINT c = {(L + R) / 2, (T + B) / 2};
        const double theta = std::atan2(-double(tip.y - c.y), double(tip.x - c.x));
        auto at = [&](double angle) {
            return POINT{static_cast<LONG>(c.x + std::cos(angle) * w / 2.0),
                         static_cast<LONG>(c.y - std::sin(angle) * h / 2.0)};
        };
        const POINT start = at(theta + M_PI / 16), end = at(theta - M_PI / 16);
        ::Arc(hdc, L, T, R, B, start.x, start.y, end.x, end.y);
        Line(hdc, start, tip);
        Line(hdc, tip, end);
        break;
    }
    case kKindCloud:
        if (std::unique_ptr<CKVEntity> cloud = KVCreateMarkupOfKind(kKindCloud))
        {
            if (CKVMarker* pCloud = DYNAMIC_DOWNCAST(CKVMarker, cloud.get()))
            {
                pCloud->m_pView = m_pView;
                pCloud->DrawRubberBand(pDC, a.x, a.y, b.x, b.y);
            }
        }
        break;
    case kKindText:
    {
        InvertScope inv(hdc, PS_DOT);
        const POINT pts[] = {{R, B}, {R, T}, {L, T}, {L, B}, {R, B}};
        ::Polyline(hdc, pts, 5);
        break;
    }
    default:
        break;
    }
}

void CKVDrawMarker::DrawRubberBand(CDC* pDC)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    if (m_nKind == kKindGripDrag)
    {
        if (!m_bFirstDraw)
            DrawGripDragOutline(pDC, m_ptPrevious.x, m_ptPrevious.y);
        DrawGripDragOutline(pDC, m_ptCurrent.x, m_ptCurrent.y);
    }
    else
    {
        if (!m_bFirstDraw)
            DrawBandOutline(pDC, m_ptAnchor, m_ptPrevious);
        DrawBandOutline(pDC, m_ptAnchor, m_ptCurrent);
    }
    m_bFirstDraw = FALSE;
    m_ptPrevious = m_ptCurrent;
}

void CKVDrawMarker::EraseRubberBand(CDC* pDC)
{
    if (m_bFirstDraw || !HdcOf(pDC))
        return;
    if (m_nKind == kKindGripDrag)
        DrawGripDragOutline(pDC, m_ptPrevious.x, m_ptPrevious.y);
    else
        DrawBandOutline(pDC, m_ptAnchor, m_ptPrevious);
    m_bFirstDraw = TRUE;
}

std::unique_ptr<CKVMarker> CKVDrawMarker::CreateMarker(CDwgCtrl* pView)
{
    if (m_nKind < kKindRect || m_nKind > kKindCloud)
        return nullptr;
    std::unique_ptr<CKVEntity> made = KVCreateMarkupOfKind(m_nKind);
    if (!DYNAMIC_DOWNCAST(CKVMarker, made.get()))
        return nullptr;
    std::unique_ptr<CKVMarker> marker(static_cast<CKVMarker*>(made.release()));
    marker->m_pView = pView;
    marker->SetBoxFromDevice(m_ptAnchor.x, m_ptAnchor.y, m_ptCurrent.x, m_ptCurrent.y);
    if (pView)
        marker->m_strLayout = pView->m_strCurLayout;
    marker->m_strAuthor = m_strAuthor;
    return marker;
}

void CKVDrawMarker::StartRedLine(int x, int y)
{
    m_arrRedLinePts.clear();
    m_arrRedLinePts.push_back({x, y});
    m_ptLastRed = {x, y};
}

void CKVDrawMarker::AddRedLinePoint(int x, int y)
{
    m_arrRedLinePts.push_back({x, y});
    if (m_pView && m_pView->GetSafeHwnd())
    {
        CClientDC dc(m_pView);
        HPEN hPen = ::CreatePen(PS_SOLID, 2, RGB(0xFF, 0, 0));
        HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hPen);
        Line(dc.GetSafeHdc(), m_ptLastRed, {x, y});
        ::SelectObject(dc.GetSafeHdc(), hOld);
        ::DeleteObject(hPen);
    }
    m_ptLastRed = {x, y};
}

std::unique_ptr<CKVRedLine> CKVDrawMarker::CreateRedLine(CDwgCtrl* pView)
{
    auto line = std::make_unique<CKVRedLine>();
    line->m_pView = pView;
    line->m_arrVertices.reserve(m_arrRedLinePts.size());
    for (const POINT& p : m_arrRedLinePts)
        line->AddVertex(p.x, p.y);
    return line;
}

void CKVDrawMarker::DrawGripDragOutline(CDC* pDC, int x, int y)
{
    CKVMarker* pMarker = m_gripEdit.m_pMarker;
    HDC hdc = HdcOf(pDC);
    if (!pMarker || !hdc || m_nGripIndex < 0 || m_nGripIndex >= static_cast<int>(pMarker->m_grips.size()))
        return;
    POINT a = {0, 0}, b = {0, 0}, m = {0, 0};
    pMarker->WorldToDevice(pMarker->m_ptBoxMin, a);
    pMarker->WorldToDevice(pMarker->m_ptBoxMax, b);
    pMarker->WorldToDevice(pMarker->m_ptMark, m);
    switch (m_nGripIndex)
    {
    case kGripBoxMin: a = {x, y}; break;
    case kGripUpperLeft: a.x = x, b.y = y; break;
    case kGripBoxMax: b = {x, y}; break;
    case kGripLowerRight: a.y = y, b.x = x; break;
    case kGripCentre:
    {
        const POINT c = pMarker->m_grips[kGripCentre].GetDevicePoint();
        const LONG dx = x - c.x, dy = y - c.y;
        for (POINT* p : {&a, &b, &m})
            p->x += dx, p->y += dy;
        break;
    }
    case kGripTip: m = {x, y}; break;
    default: break;
    }
    const LONG left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const LONG top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    ::SetROP2(hdc, R2_NOT);
    pMarker->DrawOutlineAt(pDC, {left, top}, {right, top}, {right, bottom}, {left, bottom}, m);
    ::SetROP2(hdc, R2_COPYPEN);
}

void CKVDrawMarker::ApplyGripDrag(CDC* pDC)
{
    if (!m_bGripEdit)
        return;
    const LONG dx = m_ptCurrent.x - m_ptAnchor.x, dy = m_ptCurrent.y - m_ptAnchor.y;
    CKVMarker* pMarker = m_gripEdit.m_pMarker;
    // A click without a move edits nothing: the markup keeps its coordinates exactly.
    if (dx != 0 || dy != 0)
    {
        const POINT old = m_gripEdit.GetDevicePoint();
        CKVGePoint moved = m_gripEdit.m_ptGrip;
        m_gripEdit.DeviceToWorld(old.x + dx, old.y + dy, moved);
        m_gripEdit.m_ptGrip = moved;
        if (!pMarker)
            return;
        pMarker->MoveGrip(moved, m_nGripIndex);
        pMarker->Draw(pDC, TRUE);
    }
    if (!pMarker)
        return;
    if (m_nGripIndex >= 0 && m_nGripIndex < static_cast<int>(pMarker->m_grips.size()))
    {
        pMarker->m_grips[m_nGripIndex].SetHit(FALSE);
        pMarker->SetSelected(FALSE);
    }
}
