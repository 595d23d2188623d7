/*
 * Draws a callout as a cloud: eleven elliptical arcs laid out in percent of the box, and three
 * shrinking bubbles trailing from the box centre to the tip. The stored box, the rubber band and
 * the grip feedback all end in DrawCloudAt, so they share one outline. The fill is built
 * separately from the same arc table and bubbles, plus an inner rectangle that also serves as the
 * text box and as the reported filled area. DrawBoxed in the base paints that fill first and the
 * frame over it.
 */
#include "markup/KVMarkerCloud.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/DC.h"
#include "markup/KVGdiCanvas.h"
#include "markup/MarkupNumbers.h"

IMPLEMENT_DYNCREATE(CKVMarkerCloud, CKVMarker)

// Every arc starts where the one before it ends, and the last ends where the first starts.
const KVCloudArc g_cloudArcs[11] = {
    {20, 50, 20, 30.2934, 16.5868, 69.4563, 15.3683},
    {16, 26, 32, 10.0299, 32.9777, 30.2934, 16.5868},
    {10, 16, 41, 6.6605, 44.5741, 10.0299, 32.9777},
    {10, 10, 54, 5.1289, 62.7334, 6.6605, 44.5741},
    {20, 25, 65, 32.6522, 83.4782, 5.1289, 62.7334},
    {14, 39, 71, 42.2188, 84.625, 32.6522, 83.4782},
    {16, 55, 75, 58.1221, 90.6924, 42.2188, 84.625},
    {15, 72, 85, 85.4398, 78.3388, 58.1221, 90.6924},
    {14, 76, 68, 89.4312, 64.05, 85.4398, 78.3388},
    {16, 84, 49, 82.9081, 33.0373, 89.4312, 64.05},
    {21, 62, 35, 69.4563, 15.3683, 82.9081, 33.0373},
};

namespace {

// The inner rectangle's insets in percent of the box.
const double kCoreLeft = 18.89, kCoreRight = 25.86, kCoreTop = 20.3106, kCoreBottom = 18.69;


// Percent coordinates of the box TL-BR as pixels.
class CloudScale
{
public:
    CloudScale(POINT tl, POINT br) : m_tl(tl), m_sx((double(br.x) - tl.x) / 100), m_sy((double(br.y) - tl.y) / 100) {}
    // Only the offset from the corner is scaled and converted, so moving the box by whole pixels
    // shifts the cloud without changing its form.
    POINT At(double x, double y) const { return {m_tl.x + KVTruncToInt(x * m_sx), m_tl.y + KVTruncToInt(y * m_sy)}; }
    int X(double percent) const { return KVTruncToInt(percent * m_sx); }
    int Y(double percent) const { return KVTruncToInt(percent * m_sy); }

private:
    POINT m_tl;
    double m_sx, m_sy;
};

// The bounds of one row's circle.
RECT ArcBounds(const CloudScale& scale, const KVCloudArc& arc)
{
    // The radius is scaled separately across and down, so a box that is not square gets ellipses:
    // in a 200 by 100 box the first row, radius 20, becomes 80 pixels wide and 40 high.
    const POINT a = scale.At(arc.cx - arc.r, arc.cy - arc.r), b = scale.At(arc.cx + arc.r, arc.cy + arc.r);
    return {a.x, a.y, b.x, b.y};
}

// The three bubbles from the centre C of a box of the given width towards the tip M: at 72 % of the way, halfway
// between that one and the tip, and on the tip, each half the size of the one before.
void BubbleBounds(POINT c, POINT m, LONG nBoxWidth, RECT (&bubbles)[3])
{
    CKVVector v(double(m.x) - c.x, double(m.y) - c.y);
    const double len = v.Length();
    CKVVector u = v;
    u.Normalize();
    // 0.8 times 0.9 gives the 72 %. With C at (0, 0) and M at (100, 0) the centres fall at x = 72,
    // 86 and 100, the second taking half of the 28 pixels left.
    const POINT o1 = {KVTruncToInt(c.x + u.x * (0.8 * len) * 0.9), KVTruncToInt(c.y + u.y * (0.8 * len) * 0.9)};
    const double rest = CKVVector(double(m.x) - o1.x, double(m.y) - o1.y).Length() / 2;
    const POINT o2 = {KVTruncToInt(o1.x + u.x * rest), KVTruncToInt(o1.y + u.y * rest)};
    const POINT centres[3] = {o1, o2, m};
    // Half the width of a bubble; its half height is s / 2. Integer division wears it down: a box
    // width of 200 gives 20, 10 and 5, but 30 gives 3, 1 and 0, which leaves the bubble on the tip
    // without extent.
    int s = nBoxWidth / 10;
    for (int i = 0; i < 3; ++i, s /= 2)
        bubbles[i] = {centres[i].x - s, centres[i].y - s / 2, centres[i].x + s, centres[i].y + s / 2};
}

// The top-left and bottom-right of two opposite corners.
void Normalise(POINT a, POINT b, POINT& tl, POINT& br)
{
    tl = {std::min(a.x, b.x), std::min(a.y, b.y)};
    br = {std::max(a.x, b.x), std::max(a.y, b.y)};
}

POINT Centre(POINT tl, POINT br)
{
    return {KVTruncToInt((double(tl.x) + br.x) / 2), KVTruncToInt((double(tl.y) + br.y) / 2)};
}

} // namespace

CKVMarkerCloud::CKVMarkerCloud()
{
    m_crLine = RGB(0xFF, 0, 0);
    m_dLineWidth = 0.0;
}

void CKVMarkerCloud::LayoutTextBox(POINT lo, POINT hi)
{
    // Pixel y grows downwards and lo is the lower corner, so the corners are recombined into
    // top-left and bottom-right to keep both scales positive. The insets are those of CoreRect,
    // which puts the text on the filled core.
    const CloudScale scale({lo.x, hi.y}, {hi.x, lo.y});
    SetTextBoxAtPixels({lo.x + scale.X(kCoreLeft), lo.y - scale.Y(kCoreBottom)},
                       {hi.x - scale.X(kCoreRight), hi.y + scale.Y(kCoreTop)});
}

void CKVMarkerCloud::ReadXml(const CXmlNode& node)
{
    // Null because there is no border space to exchange: the text insets are fixed shares of the
    // box.
    ReadShapeXml(node, m_dLineWidth, nullptr);
}

void CKVMarkerCloud::WriteXml(CString& strText) const
{
    WriteShapeXml(strText, "KVMarkerCloud", m_dLineWidth, nullptr);
}

void CKVMarkerCloud::DrawCloudAt(CKVCanvas& canvas, POINT tl, POINT br, POINT c, POINT m)
{
    const CloudScale scale(tl, br);
    const KVPen pen{m_crLine};
    for (const KVCloudArc& arc : g_cloudArcs)
        canvas.Arc(ArcBounds(scale, arc), scale.At(arc.startX, arc.startY), scale.At(arc.endX, arc.endY), pen);
    RECT bubbles[3];
    BubbleBounds(c, m, br.x - tl.x, bubbles);
    for (const RECT& rc : bubbles)
        canvas.Ellipse(rc, pen, nullptr);
}

void CKVMarkerCloud::DrawCloud(CDC* pDC, int x1, int y1, int x2, int y2, BOOL bRubberBand)
{
    HDC hdc = pDC ? pDC->GetSafeHdc() : nullptr;
    if (!hdc)
        return;
    CKVGdiCanvas canvas(pDC, GdiCache());
    if (!bRubberBand)
    {
        // The four coordinates are ignored in this case; the stored box and tip are drawn.
        DrawShape(canvas, TRUE);
        return;
    }
    POINT tl, br;
    // A drag may run in any direction, so the corners are sorted first. As the pen inverts the
    // screen, repeating the call with the same corners wipes the band off again.
    Normalise({x1, y1}, {x2, y2}, tl, br);
    ::SetROP2(hdc, R2_NOT);
    DrawCloudAt(canvas, tl, br, Centre(tl, br), DefaultTip(tl, br));
    ::SetROP2(hdc, R2_COPYPEN);
}

void CKVMarkerCloud::DrawRubberBand(CDC* pDC, int x1, int y1, int x2, int y2)
{
    DrawCloud(pDC, x1, y1, x2, y2, TRUE);
}

void CKVMarkerCloud::DrawShape(CKVCanvas& canvas, BOOL)
{
    POINT a, b, m;
    GetDeviceBox(a, b, m);
    // Unlike GetNormalBox this does not sort: it relies on m_ptBoxMin being lower-left and
    // m_ptBoxMax upper-right on the screen, as LayoutFromDevice stores them.
    const POINT tl = {a.x, b.y}, br = {b.x, a.y};
    DrawCloudAt(canvas, tl, br, Centre(tl, br), m);
}

void CKVMarkerCloud::DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT tr, POINT br, POINT bl, POINT m)
{
    DrawCloudAt(canvas, tl, br, Centre(bl, tr), m);
}

void CKVMarkerCloud::GetNormalBox(POINT& tl, POINT& br, POINT& m) const
{
    POINT a, b;
    GetDeviceBox(a, b, m);
    Normalise(a, b, tl, br);
}

RECT CKVMarkerCloud::CoreRect() const
{
    POINT tl, br, m;
    GetNormalBox(tl, br, m);
    const CloudScale scale(tl, br);
    // For a 200 by 100 box at the origin this is about x 37 to 149 and y 20 to 82.
    return RECT{tl.x + scale.X(kCoreLeft), tl.y + scale.Y(kCoreTop), br.x - scale.X(kCoreRight),
                br.y - scale.Y(kCoreBottom)};
}

void CKVMarkerCloud::FillCloudCore(CKVCanvas& canvas)
{
    canvas.FillRect(CoreRect(), FillColour());
}

BOOL CKVMarkerCloud::GetFilledRect(RECT& rc) const
{
    // Must stay the rectangle that FillCloudCore paints, because GetCoverRect promises that every
    // pixel of it is opaque.
    rc = CoreRect();
    return TRUE;
}

void CKVMarkerCloud::FillShape(CKVCanvas& canvas)
{
    POINT tl, br, m;
    GetNormalBox(tl, br, m);
    const CloudScale scale(tl, br);
    const COLORREF crFill = FillColour();
    // The circles are filled as regions: outlining them would leave their inner arcs inside the cloud.
    KVRegion circles;
    for (const KVCloudArc& arc : g_cloudArcs)
        circles.AddEllipse(ArcBounds(scale, arc));
    canvas.FillRegion(circles, crFill);
    RECT bubbles[3];
    BubbleBounds(Centre(tl, br), m, br.x - tl.x, bubbles);
    for (const RECT& rc : bubbles)
        canvas.Ellipse(rc, KVPen{m_crLine}, &crFill);
    // The ring of circles leaves the middle open, and this closes it. It also covers any part of a
    // bubble inside the core, whose outline DrawShape then draws again on top.
    FillCloudCore(canvas);
}

int CKVMarkerCloud::DrawOn(CKVCanvas& canvas, BOOL)
{
    return DrawBoxed(canvas);
}
