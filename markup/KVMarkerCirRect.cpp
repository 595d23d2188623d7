#include "markup/KVMarkerCirRect.h"

#include <algorithm>

#include "markup/GdiScope.h"

IMPLEMENT_DYNCREATE(CKVMarkerCirRect, CKVMarker)

namespace {

// One rounded corner: the quarter of the corner ellipse from start to end, counter-clockwise on the screen.
struct CornerArc
{
    RECT bounds;
    POINT start, end;
};

// The corners in counter-clockwise order, TL, BL, BR, TR, for corner ellipses of w6 by h6 pixels.
void CornerArcs(POINT tl, POINT tr, POINT br, POINT bl, int w6, int h6, CornerArc (&arcs)[4])
{
    const int rx = w6 / 2, ry = h6 / 2;
    arcs[0] = {{tl.x, tl.y, tl.x + w6, tl.y + h6}, {tl.x + rx, tl.y}, {tl.x, tl.y + ry}};
    arcs[1] = {{bl.x, bl.y - h6, bl.x + w6, bl.y}, {bl.x, bl.y - ry}, {bl.x + rx, bl.y}};
    arcs[2] = {{br.x - w6, br.y - h6, br.x, br.y}, {br.x - rx, br.y}, {br.x, br.y - ry}};
    arcs[3] = {{tr.x - w6, tr.y, tr.x, tr.y + h6}, {tr.x, tr.y + ry}, {tr.x - rx, tr.y}};
}

// The corner a leader side's path goes round first: the one that follows the gap counter-clockwise.
int FirstCorner(int nSide)
{
    switch (nSide)
    {
    case kLeaderTop: return 0;
    case kLeaderLeft: return 1;
    case kLeaderBottom: return 2;
    default: return 3;
    }
}

// A line to the arc's start, then the arc; a corner too small to round stays square.
void CornerTo(HDC hdc, const CornerArc& arc)
{
    ::LineTo(hdc, arc.start.x, arc.start.y);
    if (arc.bounds.right > arc.bounds.left && arc.bounds.bottom > arc.bounds.top)
    {
        ::ArcTo(hdc, arc.bounds.left, arc.bounds.top, arc.bounds.right, arc.bounds.bottom, arc.start.x, arc.start.y,
                arc.end.x, arc.end.y);
    }
    ::LineTo(hdc, arc.end.x, arc.end.y);
}

} // namespace

CKVMarkerCirRect::CKVMarkerCirRect()
{
    m_crLine = RGB(0xFF, 0, 0);
    m_dLineWidth = 0.0;
    m_dBordSpace = DeviceLengthToWorld(4);
}

void CKVMarkerCirRect::LayoutTextBox(POINT lo, POINT hi)
{
    SetTextBoxInset(lo, hi, WorldLengthToDevice(m_dBordSpace));
}

void CKVMarkerCirRect::ReadXml(const CXmlNode& node)
{
    ReadShapeXml(node, m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerCirRect::WriteXml(CString& strText) const
{
    WriteShapeXml(strText, "KVMarkerCirRect", m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerCirRect::DrawLeaderFrame(CDC* pDC, int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m, int w6,
                                       int h6, POINT p, POINT q)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc || nSide < kLeaderTop || nSide > kLeaderRight)
        return;
    CornerArc arcs[4];
    CornerArcs(tl, tr, br, bl, w6, h6, arcs);
    // The right side's path runs from Q to the tip and on to P; the others from P to Q.
    const POINT from = nSide == kLeaderRight ? q : p, to = nSide == kLeaderRight ? p : q;

    ScopedPen pen(hdc, m_crLine, GdiCache());
    const int oldDir = ::SetArcDirection(hdc, AD_COUNTERCLOCKWISE);
    POINT old;
    ::MoveToEx(hdc, from.x, from.y, &old);
    ::LineTo(hdc, m.x, m.y);
    ::LineTo(hdc, to.x, to.y);
    for (int i = 0, k = FirstCorner(nSide); i < 4; ++i, k = (k + 1) % 4)
        CornerTo(hdc, arcs[k]);
    ::LineTo(hdc, from.x, from.y);
    ::MoveToEx(hdc, old.x, old.y, nullptr);
    ::SetArcDirection(hdc, oldDir);
}

void CKVMarkerCirRect::DrawPlainFrame(CDC* pDC, POINT tl, POINT br, int w6, int h6)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    ScopedPen pen(hdc, m_crLine, GdiCache());
    ScopedSelect brush(hdc, ::GetStockObject(NULL_BRUSH), false);
    ::RoundRect(hdc, tl.x, tl.y, br.x, br.y, w6, h6);
}

void CKVMarkerCirRect::DrawLeaderCase(CDC* pDC, const KVLeader& ld)
{
    // P is the second base point and Q the first, except on the left side.
    const bool left = ld.nSide == kLeaderLeft;
    const POINT p = left ? ld.first : ld.second, q = left ? ld.second : ld.first;
    DrawLeaderFrame(pDC, ld.nSide, ld.tl, ld.tr, ld.br, ld.bl, ld.mark, ld.nCornerWidth, ld.nCornerHeight, p, q);
}

void CKVMarkerCirRect::DrawShape(CDC* pDC, BOOL)
{
    KVLeader ld;
    if (ComputeLeader(ld) == kLeaderNone)
        DrawPlainFrame(pDC, ld.tl, ld.br, ld.nCornerWidth, ld.nCornerHeight);
    else
        DrawLeaderCase(pDC, ld);
}

void CKVMarkerCirRect::DrawOutlineAt(CDC* pDC, POINT tl, POINT, POINT br, POINT, POINT m)
{
    KVLeader ld;
    if (ComputeLeaderAt(tl, br, m, ld) != kLeaderNone)
        DrawLeaderCase(pDC, ld);
}

void CKVMarkerCirRect::FillShape(CDC* pDC)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    KVLeader ld;
    ComputeLeader(ld);
    ScopedRegion area(::CreateRoundRectRgn(ld.tl.x, ld.tl.y, ld.br.x, ld.br.y, ld.nCornerWidth, ld.nCornerHeight));
    if (ld.nSide != kLeaderNone)
    {
        const POINT a = ld.first, b = ld.second;
        const POINT c = {(ld.tr.x + ld.tl.x) / 2, (ld.tr.y + ld.bl.y) / 2};
        // The leader quadrilateral reaches into the box; the strip covers the open part of the side.
        const POINT quad[4] = {ld.mark, b, c, a};
        ScopedRegion leader(::CreatePolygonRgn(quad, 4, ALTERNATE));
        ScopedRegion strip(::CreateRectRgn(std::min(a.x, b.x), std::min(a.y - 1, b.y + 1), std::max(a.x, b.x),
                                           std::max(a.y - 1, b.y + 1)));
        area.Add(leader.Get());
        area.Add(strip.Get());
    }
    HBRUSH hBrush = ::CreateSolidBrush(FillColour());
    if (area.Get())
        ::FillRgn(hdc, area.Get(), hBrush);
    ::DeleteObject(hBrush);
}

int CKVMarkerCirRect::Draw(CDC* pDC, BOOL)
{
    return DrawBoxed(pDC);
}

