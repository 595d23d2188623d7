#include "markup/KVMarkerEllipse.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "markup/KVCanvas.h"
#include "markup/MarkupNumbers.h"

IMPLEMENT_DYNCREATE(CKVMarkerEllipse, CKVMarker)

namespace {

using i64 = long long;

// Half the gap facing the tip, in the ellipse's parameter angle.
const double kHalfGap = M_PI / 16.0;

int ClampToInt(i64 v)
{
    return static_cast<int>(std::clamp<i64>(v, INT_MIN, INT_MAX));
}


// The points of the ellipse of width W and height H about C at the parameter angles either side of the direction
// from C to the tip M (y turned upwards).
void GapEnds(POINT c, double w, double h, POINT m, POINT& e1, POINT& e2)
{
    const double f = CKVVector(double(m.x) - c.x, double(c.y) - m.y).Angle();
    e1 = {KVTruncToInt(c.x + std::cos(f + kHalfGap) * w / 2), KVTruncToInt(c.y - std::sin(f + kHalfGap) * h / 2)};
    e2 = {KVTruncToInt(c.x + std::cos(f - kHalfGap) * w / 2), KVTruncToInt(c.y - std::sin(f - kHalfGap) * h / 2)};
}

// The ellipse in TL-BR from E1 counter-clockwise to E2, and the leader lines from E1 to M and from M to E2.
void OpenEllipse(CKVCanvas& canvas, POINT tl, POINT br, POINT e1, POINT e2, POINT m, const KVPen& pen)
{
    canvas.Arc(RECT{tl.x, tl.y, br.x, br.y}, e1, e2, pen);
    const POINT leader[3] = {e1, m, e2};
    canvas.Polyline(leader, 3, pen);
}

// trunc(sqrt(((a^2 - c^2) * b^2) / a^2)) with an integer division of exact products; the products of very large
// boxes, which 64 bits cannot hold, are divided in floating point.
double InscribedHeight(i64 a, i64 b, i64 c)
{
    const i64 a2 = a * a, diff = a2 - c * c, b2 = b * b;
    if (diff <= 0)
        return 0.0;
    if (b2 <= LLONG_MAX / diff)
        return std::sqrt(static_cast<double>((diff * b2) / a2));
    return std::sqrt(std::floor(static_cast<long double>(diff) * b2 / a2));
}

} // namespace

CKVMarkerEllipse::CKVMarkerEllipse()
{
    m_dBordSpace = 2.0;
    m_crLine = RGB(0xFF, 0, 0);
    m_dLineWidth = 0.0;
}

void CKVMarkerEllipse::LayoutTextBox(POINT lo, POINT hi)
{
    i64 a = (i64(hi.x) - lo.x) / 2, b = (i64(lo.y) - hi.y) / 2;
    if (a == 0 && b == 0)
    {
        // A box under two pixels each way has no inscribed ellipse to speak of: the text box is the box.
        SetTextBoxInset(lo, hi, 0);
        return;
    }
    const bool tall = a < b;
    if (tall)
        std::swap(a, b);
    i64 c = static_cast<i64>(std::sqrt(static_cast<double>(a * a - b * b)));
    if (c < 0.7 * a)
        c = static_cast<i64>(0.7 * a);
    const double e = InscribedHeight(a, b, c);
    const double halfWidth = tall ? std::trunc(e) : double(c);
    const double halfHeight = tall ? double(c) : e;

    const i64 ox = (i64(hi.x) + lo.x) / 2, oy = (i64(lo.y) + hi.y) / 2;
    SetTextBoxAtPixels({KVTruncToInt(ox - halfWidth), KVTruncToInt(oy + halfHeight)},
                       {KVTruncToInt(ox + halfWidth), KVTruncToInt(oy - halfHeight)});
}

void CKVMarkerEllipse::ReadXml(const CXmlNode& node)
{
    ReadShapeXml(node, m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerEllipse::WriteXml(CString& strText) const
{
    WriteShapeXml(strText, "KVMarkerEllipse", m_dLineWidth, &m_dBordSpace);
}

BOOL CKVMarkerEllipse::GetEllipseLeader(POINT& tl, POINT& br, POINT& e1, POINT& e2, POINT& m) const
{
    POINT a, b;
    GetDeviceBox(a, b, m);
    const POINT lo = {std::min(a.x, b.x), std::max(a.y, b.y)};
    const POINT hi = {std::max(a.x, b.x), std::min(a.y, b.y)};
    tl = {lo.x, hi.y};
    br = {hi.x, lo.y};
    const POINT c = {ClampToInt((i64(br.x) + lo.x) / 2), ClampToInt((i64(lo.y) + hi.y) / 2)};
    const double w = double(hi.x) - lo.x, h = double(lo.y) - hi.y;
    GapEnds(c, w, h, m, e1, e2);
    // On or outside the ellipse: 4dx²/W² + 4dy²/H² >= 1, multiplied out so that a flat box divides by nothing (it
    // has no inside, and every tip gets its leader).
    const double dx = double(m.x) - c.x, dy = double(m.y) - c.y;
    return 4 * dx * dx * h * h + 4 * dy * dy * w * w >= w * w * h * h;
}

void CKVMarkerEllipse::DrawShape(CKVCanvas& canvas, BOOL)
{
    POINT tl, br, e1, e2, m;
    const BOOL bLeader = GetEllipseLeader(tl, br, e1, e2, m);
    if (bLeader)
        OpenEllipse(canvas, tl, br, e1, e2, m, KVPen{m_crLine});
    else
        canvas.Arc(RECT{tl.x, tl.y, br.x, br.y}, e1, e1, KVPen{m_crLine});
}

void CKVMarkerEllipse::DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT tr, POINT br, POINT bl, POINT m)
{
    const POINT c = {ClampToInt((i64(br.x) + bl.x) / 2), ClampToInt((i64(br.y) + tr.y) / 2)};
    POINT e1, e2;
    GapEnds(c, double(tr.x) - bl.x, double(bl.y) - tr.y, m, e1, e2);
    OpenEllipse(canvas, tl, br, e1, e2, m, KVPen{m_crLine});
}

void CKVMarkerEllipse::FillShape(CKVCanvas& canvas)
{
    POINT tl, br, e1, e2, m;
    const BOOL bLeader = GetEllipseLeader(tl, br, e1, e2, m);
    // Region fills: no rim is drawn that the frame would have to cover.
    KVRegion area;
    area.AddEllipse(RECT{tl.x, tl.y, br.x, br.y});
    if (bLeader)
    {
        const POINT c = {ClampToInt((i64(tl.x) + br.x) / 2), ClampToInt((i64(tl.y) + br.y) / 2)};
        const POINT quad[4] = {m, e2, c, e1};
        area.AddPolygon(quad, 4);
    }
    canvas.FillRegion(area, FillColour());
    if (bLeader)
    {
        const POINT tri[3] = {{e1.x, e1.y - 5}, {e2.x, e2.y - 5}, {(e1.x + e2.x) / 2, (e1.y - 5 + e2.y - 5) / 2 + 3}};
        KVRegion wedge;
        wedge.AddPolygon(tri, 3);
        canvas.FillRegion(wedge, FillColour());
    }
}

BOOL CKVMarkerEllipse::GetFilledRect(RECT& rc) const
{
    // Within the inscribed square of the ellipse's circle (half sides under 1/sqrt(2) of the half axes), two
    // pixels in for the rounding of its outline.
    const RECT box = GetDeviceBoxRect();
    const LONG cx = LONG((i64(box.left) + box.right) / 2), cy = LONG((i64(box.top) + box.bottom) / 2);
    const LONG hx = LONG((i64(box.right) - box.left) * 7 / 20) - 2, hy = LONG((i64(box.bottom) - box.top) * 7 / 20) - 2;
    rc = RECT{cx - hx, cy - hy, cx + hx, cy + hy};
    return TRUE;
}

int CKVMarkerEllipse::DrawOn(CKVCanvas& canvas, BOOL)
{
    return DrawBoxed(canvas);
}
