#include "markup/KVMarkerCirRect.h"

#include <algorithm>

#include "markup/KVCanvas.h"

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
void CornerTo(KVPathStep*& step, const CornerArc& arc)
{
    *step++ = KVPathStep{KVPathStep::kLineTo, arc.start, {}, {}, {}};
    if (arc.bounds.right > arc.bounds.left && arc.bounds.bottom > arc.bounds.top)
        *step++ = KVPathStep{KVPathStep::kArcTo, {}, arc.bounds, arc.start, arc.end};
    *step++ = KVPathStep{KVPathStep::kLineTo, arc.end, {}, {}, {}};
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

void CKVMarkerCirRect::DrawLeaderFrame(CKVCanvas& canvas, int nSide, POINT tl, POINT tr, POINT br, POINT bl,
                                       POINT m, int w6, int h6, POINT p, POINT q)
{
    if (nSide < kLeaderTop || nSide > kLeaderRight)
        return;
    CornerArc arcs[4];
    CornerArcs(tl, tr, br, bl, w6, h6, arcs);
    // The right side's path runs from Q to the tip and on to P; the others from P to Q.
    const POINT from = nSide == kLeaderRight ? q : p, to = nSide == kLeaderRight ? p : q;
    KVPathStep steps[16];
    KVPathStep* step = steps;
    *step++ = KVPathStep{KVPathStep::kMoveTo, from, {}, {}, {}};
    *step++ = KVPathStep{KVPathStep::kLineTo, m, {}, {}, {}};
    *step++ = KVPathStep{KVPathStep::kLineTo, to, {}, {}, {}};
    for (int i = 0, k = FirstCorner(nSide); i < 4; ++i, k = (k + 1) % 4)
        CornerTo(step, arcs[k]);
    *step++ = KVPathStep{KVPathStep::kLineTo, from, {}, {}, {}};
    canvas.Path(steps, static_cast<int>(step - steps), KVPen{m_crLine});
}

void CKVMarkerCirRect::DrawPlainFrame(CKVCanvas& canvas, POINT tl, POINT br, int w6, int h6)
{
    canvas.RoundRect(RECT{tl.x, tl.y, br.x, br.y}, w6, h6, KVPen{m_crLine});
}

void CKVMarkerCirRect::DrawLeaderCase(CKVCanvas& canvas, const KVLeader& ld)
{
    // P is the second base point and Q the first, except on the left side.
    const bool left = ld.nSide == kLeaderLeft;
    const POINT p = left ? ld.first : ld.second, q = left ? ld.second : ld.first;
    DrawLeaderFrame(canvas, ld.nSide, ld.tl, ld.tr, ld.br, ld.bl, ld.mark, ld.nCornerWidth, ld.nCornerHeight, p, q);
}

void CKVMarkerCirRect::DrawShape(CKVCanvas& canvas, BOOL)
{
    KVLeader ld;
    if (ComputeLeader(ld) == kLeaderNone)
        DrawPlainFrame(canvas, ld.tl, ld.br, ld.nCornerWidth, ld.nCornerHeight);
    else
        DrawLeaderCase(canvas, ld);
}

void CKVMarkerCirRect::DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT, POINT br, POINT, POINT m)
{
    KVLeader ld;
    if (ComputeLeaderAt(tl, br, m, ld) != kLeaderNone)
        DrawLeaderCase(canvas, ld);
}

void CKVMarkerCirRect::FillShape(CKVCanvas& canvas)
{
    KVLeader ld;
    ComputeLeader(ld);
    KVRegion area;
    area.AddRoundRect(RECT{ld.tl.x, ld.tl.y, ld.br.x, ld.br.y}, ld.nCornerWidth, ld.nCornerHeight);
    if (ld.nSide != kLeaderNone)
    {
        const POINT a = ld.first, b = ld.second;
        const POINT c = {(ld.tr.x + ld.tl.x) / 2, (ld.tr.y + ld.bl.y) / 2};
        // The leader quadrilateral reaches into the box; the strip covers the open part of the side.
        const POINT quad[4] = {ld.mark, b, c, a};
        area.AddPolygon(quad, 4);
        area.AddRect(RECT{std::min(a.x, b.x), std::min(a.y - 1, b.y + 1), std::max(a.x, b.x),
                          std::max(a.y - 1, b.y + 1)});
    }
    canvas.FillRegion(area, FillColour());
}

BOOL CKVMarkerCirRect::GetFilledRect(RECT& rc) const
{
    // The band between the rounded corners, a pixel in from every edge.
    KVLeader ld;
    ComputeLeader(ld);
    const LONG nInset = ld.nCornerHeight / 2 + 2;
    rc = RECT{ld.tl.x + 2, ld.tl.y + nInset, ld.br.x - 2, ld.br.y - nInset};
    return TRUE;
}

int CKVMarkerCirRect::DrawOn(CKVCanvas& canvas, BOOL)
{
    return DrawBoxed(canvas);
}
