/*
 * Draws a text box marker as one outline that runs out to a leader tip, or as a plain rectangle
 * when there is no leader side. Drawing and filling both start from a computed KVLeader, and
 * BasePoints and OutlineVertices turn it into a single vertex list. Sharing that list keeps the
 * fill and the frame on the same shape.
 */
#include "markup/KVRectangle.h"

#include <algorithm>

#include "markup/KVCanvas.h"

IMPLEMENT_DYNCREATE(CKVMarkerRect, CKVMarker)

namespace {

// The callout outline from the tip M through Q, round the four corners away from the leader's side, P and M.
bool OutlineVertices(int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m, POINT p, POINT q, POINT (&pts)[8])
{
    // Q is joined to c[0] and P to c[3], so the corner order has to agree with BasePoints or the
    // outline crosses itself. For kLeaderBottom the path is M, ld.first, BR, TR, TL, BL,
    // ld.second, M.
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

} // namespace

CKVMarkerRect::CKVMarkerRect()
{
    m_crLine = RGB(0xFF, 0, 0);
    m_dLineWidth = 0.0;
    // Held in world units; LayoutTextBox converts it back to a device length at each layout.
    m_dBordSpace = DeviceLengthToWorld(4);
}

void CKVMarkerRect::LayoutTextBox(POINT lo, POINT hi)
{
    SetTextBoxInset(lo, hi, WorldLengthToDevice(m_dBordSpace));
}

void CKVMarkerRect::DrawLeaderFrame(CKVCanvas& canvas, int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m,
                                    POINT p, POINT q)
{
    POINT pts[8];
    // All eight points are passed because a polyline closes only if M is repeated at the end.
    if (OutlineVertices(nSide, tl, tr, br, bl, m, p, q, pts))
        canvas.Polyline(pts, 8, KVPen{m_crLine});
}

void CKVMarkerRect::DrawPlainFrame(CKVCanvas& canvas, POINT tl, POINT br)
{
    // The outline through TL and (BR.x - 1, BR.y - 1).
    canvas.Rectangle(RECT{tl.x, tl.y, br.x, br.y}, KVPen{m_crLine});
}

void CKVMarkerRect::DrawWedgeFrame(CKVCanvas& canvas, const KVLeader& ld)
{
    POINT p, q;
    BasePoints(ld, p, q);
    DrawLeaderFrame(canvas, ld.nSide, ld.tl, ld.tr, ld.br, ld.bl, ld.mark, p, q);
}

void CKVMarkerRect::DrawFrame(CKVCanvas& canvas)
{
    KVLeader ld;
    // ld.tl and ld.br are used even when no side is found, so ComputeLeader must fill them in that
    // case too.
    if (ComputeLeader(ld) == kLeaderNone)
        DrawPlainFrame(canvas, ld.tl, ld.br);
    else
        DrawWedgeFrame(canvas, ld);
}

void CKVMarkerRect::FillShape(CKVCanvas& canvas)
{
    KVLeader ld;
    ComputeLeader(ld);
    if (ld.nSide == kLeaderNone)
    {
        canvas.FillRect(RECT{ld.tl.x, ld.tl.y, ld.br.x, ld.br.y}, FillColour());
        return;
    }
    POINT p, q, pts[8];
    BasePoints(ld, p, q);
    OutlineVertices(ld.nSide, ld.tl, ld.tr, ld.br, ld.bl, ld.mark, p, q, pts);
    // Seven points leave out the repeated M, since a polygon closes itself.
    canvas.Polygon(pts, 7, FillColour());
}

BOOL CKVMarkerRect::GetFilledRect(RECT& rc) const
{
    // The box without its edges lies inside the outline polygon.
    const RECT box = GetDeviceBoxRect();
    // A box of {10, 10, 50, 30} gives {11, 11, 49, 29}.
    rc = RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    return TRUE;
}

void CKVMarkerRect::DrawShape(CKVCanvas& canvas, BOOL)
{
    DrawFrame(canvas);
}

void CKVMarkerRect::DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT, POINT br, POINT, POINT m)
{
    KVLeader ld;
    // Without a leader side nothing is drawn here, unlike DrawFrame, which falls back to the plain
    // rectangle.
    if (ComputeLeaderAt(tl, br, m, ld) != kLeaderNone)
        DrawWedgeFrame(canvas, ld);
}

void CKVMarkerRect::ReadXml(const CXmlNode& node)
{
    ReadShapeXml(node, m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerRect::WriteXml(CString& strText) const
{
    // Passes the same two fields as ReadXml; a change to one must be matched in the other.
    WriteShapeXml(strText, "KVMarkerRect", m_dLineWidth, &m_dBordSpace);
}

int CKVMarkerRect::DrawOn(CKVCanvas& canvas, BOOL)
{
    return DrawBoxed(canvas);
}

