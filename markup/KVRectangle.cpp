#include "markup/KVRectangle.h"

#include <algorithm>

#include "framework/DC.h"
#include "markup/GdiScope.h"
#include "view/DwgCtrl.h"

IMPLEMENT_DYNCREATE(CKVMarkerRect, CKVMarker)

namespace {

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

} // namespace

CKVMarkerRect::CKVMarkerRect()
{
    m_crLine = RGB(0xFF, 0, 0);
    m_dLineWidth = 0.0;
    m_dBordSpace = DeviceLengthToWorld(4);
}

void CKVMarkerRect::LayoutTextBox(POINT lo, POINT hi)
{
    SetTextBoxInset(lo, hi, WorldLengthToDevice(m_dBordSpace));
}

void CKVMarkerRect::DrawLeaderFrame(CDC* pDC, int nSide, POINT tl, POINT tr, POINT br, POINT bl, POINT m, POINT p,
                                    POINT q)
{
    HDC hdc = HdcOf(pDC);
    POINT pts[8];
    if (!hdc || !OutlineVertices(nSide, tl, tr, br, bl, m, p, q, pts))
        return;
    ScopedPen pen(hdc, m_crLine, GdiCache());
    ::Polyline(hdc, pts, 8);
}

void CKVMarkerRect::DrawPlainFrame(CDC* pDC, POINT tl, POINT br)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    ScopedPen pen(hdc, m_crLine, GdiCache());
    ScopedSelect brush(hdc, ::GetStockObject(NULL_BRUSH), false);
    // The outline through TL and (BR.x - 1, BR.y - 1).
    ::Rectangle(hdc, tl.x, tl.y, br.x, br.y);
}

void CKVMarkerRect::DrawWedgeFrame(CDC* pDC, const KVLeader& ld)
{
    POINT p, q;
    BasePoints(ld, p, q);
    DrawLeaderFrame(pDC, ld.nSide, ld.tl, ld.tr, ld.br, ld.bl, ld.mark, p, q);
}

void CKVMarkerRect::DrawFrame(CDC* pDC)
{
    KVLeader ld;
    if (ComputeLeader(ld) == kLeaderNone)
        DrawPlainFrame(pDC, ld.tl, ld.br);
    else
        DrawWedgeFrame(pDC, ld);
}

void CKVMarkerRect::FillShape(CDC* pDC)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    KVLeader ld;
    ComputeLeader(ld);
    ScopedBrush brush(hdc, FillColour(), GdiCache());
    HBRUSH hBrush = brush.Get();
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

void CKVMarkerRect::DrawShape(CDC* pDC, BOOL)
{
    DrawFrame(pDC);
}

void CKVMarkerRect::DrawOutlineAt(CDC* pDC, POINT tl, POINT, POINT br, POINT, POINT m)
{
    KVLeader ld;
    if (ComputeLeaderAt(tl, br, m, ld) != kLeaderNone)
        DrawWedgeFrame(pDC, ld);
}

void CKVMarkerRect::ReadXml(const CXmlNode& node)
{
    ReadShapeXml(node, m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerRect::WriteXml(CString& strText) const
{
    WriteShapeXml(strText, "KVMarkerRect", m_dLineWidth, &m_dBordSpace);
}

int CKVMarkerRect::Draw(CDC* pDC, BOOL)
{
    return DrawBoxed(pDC);
}

