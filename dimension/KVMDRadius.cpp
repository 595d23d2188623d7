/*
 * Lays out a radius dimension as a chain of points: arrow tip, knee, end of the landing, then the
 * text. PlaceLeader derives the first three from one position and rebuilds the value text; the
 * other grips shift only the later points. The landing and the text are level on the screen rather
 * than on the drawing, so those steps work in pixels. The centre, radius and angles are measured
 * input that dragging leaves unchanged.
 */
#include "dimension/KVMDRadius.h"

#include <cmath>

#include "kit/GeLine2d.h"
#include "markup/KVFieldExchange.h"
#include "markup/MarkupNumbers.h"
#include "view/DwgCtrl.h"

IMPLEMENT_DYNCREATE(CKVMDRadius, CKVMDimension)

namespace {

const double kFullTurn = 2.0 * 3.14159265358979323846;

} // namespace

CKVMDRadius::CKVMDRadius()
{
    InitFont();
}

int CKVMDRadius::GetGripPoints(CKVGePoint* pPoints) const
{
    pPoints[0] = PostionPt;
    pPoints[1] = EndArrowPt;
    pPoints[2] = TextPt;
    return 3;
}

// The centre and the text are left out: HitTestPoint looks for hits on the leader and landing
// inside this extent and tests the text separately.
void CKVMDRadius::UpdateBounds()
{
    m_ptMin.m_dPtx = m_ptMax.m_dPtx = ArrowStart.m_dPtx;
    m_ptMin.m_dPty = m_ptMax.m_dPty = ArrowStart.m_dPty;
    ExtendBounds(m_ptMin, m_ptMax, PostionPt);
    ExtendBounds(m_ptMin, m_ptMax, EndArrowPt);
}

BOOL CKVMDRadius::IsInSpan(const CKVVector& dir) const
{
    // The sweep from the start angle to the end angle, in (0, 2 pi] unless the two are equal: a circle stored
    // from 0 to 2 pi spans every direction.
    double dSpan = EndAngle - StartAngle;
    if (dSpan != 0.0)
    {
        // An arc from 5.5 to 0.5 gives -5, which fmod keeps and the full turn raises to about
        // 1.283. A span of exactly one turn becomes 0 and is raised back to a full turn.
        dSpan = std::fmod(dSpan, kFullTurn);
        if (dSpan <= 0.0)
            dSpan += kFullTurn;
    }
    const CKVVector a1(std::cos(StartAngle), std::sin(StartAngle));
    // The small allowance keeps directions on the end angle inside despite rounding.
    return a1.AngleTo(dir) <= dSpan + 0.001;
}

CString CKVMDRadius::FormatValue() const
{
    double dScale = 1.0;
    int nPrecision = 4;
    CString strUnit;
    if (m_pView)
    {
        dScale = m_pView->m_dDrawingScale;
        nPrecision = m_pView->m_nPrecision;
        strUnit = m_pView->m_strUnitName;
    }
    // A precision of 0 to 3 is kept and anything else becomes 4, the same value used without a
    // view.
    if (nPrecision < 0 || nPrecision > 3)
        nPrecision = 4;
    CString strText = "R";
    strText += KVFormatFixed(Radius * dScale, nPrecision);
    // Trimmed before the test, so a unit name made of blanks adds no trailing space.
    strUnit.Trim();
    if (!strUnit.IsEmpty())
    {
        strText += " ";
        strText += strUnit;
    }
    return strText;
}

// With the tip at pixel (60, 80), the centre at (0, 0) and p at (200, 160), the knee is (120,
// 160): p supplies only the height.
CKVGePoint CKVMDRadius::GetKneePoint(const CKVGePoint& a, const CKVGePoint& centre, const CKVGePoint& p) const
{
    const POINT pa = Pixel(a), pc = Pixel(centre), pp = Pixel(p);
    const OdGeLine2d radiusLine(OdGePoint2d(pa.x, pa.y), OdGePoint2d(pc.x, pc.y));
    const OdGeLine2d level(OdGePoint2d(0.0, pp.y), OdGePoint2d(10.0, pp.y));
    OdGePoint2d knee;
    if (radiusLine.intersectWith(level, knee))
        return WorldD(knee.x, knee.y);
    // A level radius line (or a radius of no pixel): the point of its line at the position's screen x.
    return WorldD(pp.x, pa.y);
}

// The steps depend on each other: the tip fixes the knee, and the knee fixes the landing's height.
// EndArrowPt must already hold a position, because its screen x is kept.
void CKVMDRadius::PlaceLeader(const CKVGePoint& pt)
{
    // The centre is measured geometry: it is converted to its pixel for the leader but stays as stored.
    const POINT c = Pixel(CenterPt), q = Pixel(pt);
    const int r = WorldLengthToDevice(Radius);
    const CKVVector v = VectorBetweenDevicePoints(c, q);
    // The pixel offset as a drawing direction, whichever way the view is turned.
    const CKVVector dir = WorldD(c.x + v.x, c.y + v.y).VectorFrom(WorldD(c.x, c.y));
    // Within the sweep the tip lies on the ray from the centre to pt, so pt itself can be the knee
    // and the leader stays radial.
    if (IsInSpan(dir))
    {
        const POINT tip = AddVectorToCPoint(c, Scaled(UnitVector(v), r));
        DeviceToWorld(tip.x, tip.y, ArrowStart);
        PostionPt = pt;
    }
    else
    {
        // Outside the sweep the arrow goes to the nearer end of the arc, the start on a tie.
        CKVGePoint e1 = CenterPt, e2 = CenterPt;
        e1 += Scaled(CKVVector(std::cos(StartAngle), std::sin(StartAngle)), Radius);
        e2 += Scaled(CKVVector(std::cos(EndAngle), std::sin(EndAngle)), Radius);
        ArrowStart = e2.VectorFrom(pt).Length() < e1.VectorFrom(pt).Length() ? e2 : e1;
        // The tip is no longer on the ray to pt, so the knee is moved along the radius line to
        // pt's screen height; otherwise the leader would leave the radial direction.
        PostionPt = GetKneePoint(ArrowStart, CenterPt, pt);
    }
    const POINT e = Pixel(EndArrowPt), k = Pixel(PostionPt);
    // With the end at pixel (300, 80) and the knee at (220, 120), the end moves to (300, 120),
    // which makes the landing level.
    DeviceToWorld(e.x, k.y, EndArrowPt);
    TextContent = FormatValue();
}

void CKVMDRadius::MoveGrip(const CKVGePoint& pt, int nGrip)
{
    switch (nGrip)
    {
    case 1:
    {
        // Copied before PlaceLeader overwrites it; the difference carries the text along at its
        // old offset from the landing's end.
        const CKVGePoint oldEnd = EndArrowPt;
        PlaceLeader(pt);
        TextPt.m_dPtx += EndArrowPt.m_dPtx - oldEnd.m_dPtx;
        TextPt.m_dPty += EndArrowPt.m_dPty - oldEnd.m_dPty;
        TextPt.m_dPtz += EndArrowPt.m_dPtz - oldEnd.m_dPtz;
        break;
    }
    case 2:
    {
        // All pixels are taken before EndArrowPt changes. Dragging the end from x = 300 to 340
        // moves text at x = 310 to 350, and both keep their heights.
        const POINT q = Pixel(pt), e = Pixel(EndArrowPt), t = Pixel(TextPt);
        DeviceToWorld(q.x, e.y, EndArrowPt);
        DeviceToWorld(t.x + (q.x - e.x), t.y, TextPt);
        break;
    }
    case 3:
        TextPt = pt;
        break;
    default:
        break;
    }
}

// Compared in pixels, so the side follows the view when it is turned. Text exactly above or below
// the knee is right-aligned.
BOOL CKVMDRadius::IsTextLeftAligned() const
{
    return Pixel(TextPt).x > Pixel(PostionPt).x;
}

SIZE CKVMDRadius::GetTextBox(POINT corners[4]) const
{
    const SIZE ext = MeasureText();
    const POINT t = Pixel(TextPt);
    // For right-aligned text with its anchor at (100, 50) and a size of 40 by 12, left is 60 and
    // the box spans y from 38 to 50. The corners run round the box in the order HitText expects.
    const LONG left = IsTextLeftAligned() ? t.x : t.x - ext.cx;
    corners[0] = {left, t.y};
    corners[1] = {left + ext.cx, t.y};
    corners[2] = {left + ext.cx, t.y - ext.cy};
    corners[3] = {left, t.y - ext.cy};
    return ext;
}

void CKVMDRadius::DrawText(CDC* pDC)
{
    const POINT t = Pixel(TextPt);
    const int h = WorldLengthToDevice(TextHeight);
    // Raises the baseline by a quarter of the text height, 3 pixels for a height of 12, so the
    // letters stand clear of the landing.
    DrawTextAt(pDC, {t.x, t.y - h / 4}, TA_BASELINE | (IsTextLeftAligned() ? TA_LEFT : TA_RIGHT));
}

void CKVMDRadius::DrawFigure(CDC* pDC, BOOL bRubberBand)
{
    const POINT a = Pixel(ArrowStart), k = Pixel(PostionPt), e = Pixel(EndArrowPt);
    const int nArrow = WorldLengthToDevice(ArrowLen);
    // The arrowhead's base lies along the leader from the tip towards the knee, so the arrow
    // points at the curve.
    const CKVVector v = Scaled(UnitVector(VectorBetweenDevicePoints(a, k)), nArrow);
    const POINT b = AddVectorToCPoint(a, v);
    const CKVVector w = Scaled(UnitVector(v).RotateBy(kDimQuarterTurn), nArrow / 4.0);
    FillTriangle(pDC, a, AddVectorToCPoint(b, w), SubVectorFromCPoint(b, w));
    DrawLine(pDC, a, k);
    DrawLine(pDC, k, e);
    if (bRubberBand)
        DrawTextFrame(pDC);
    else
        DrawText(pDC);
}

BOOL CKVMDRadius::HitTestPoint(const CKVGePoint& pt, double dTolerance)
{
    if (HitText(pt))
        return TRUE;
    UpdateBounds();
    if (!IsInExtent(pt))
        return FALSE;
    return DistanceToLine(pt, ArrowStart, PostionPt) <= dTolerance ||
           DistanceToLine(pt, PostionPt, EndArrowPt) <= dTolerance;
}

void CKVMDRadius::Exchange(CKVFieldExchange& fx)
{
    fx.Raw("<KVMDRadius>");
    fx.Point("CenterPt", CenterPt);
    fx.Raw(kFieldGap);
    fx.Point("ArrowStart", ArrowStart);
    fx.Raw(kFieldGap);
    fx.Point("PostionPt", PostionPt);
    fx.Raw(kFieldGap);
    fx.Point("EndArrowPt", EndArrowPt);
    fx.Raw(kFieldGap);
    fx.Point("TextPt", TextPt);
    fx.Raw(kFieldGap);
    fx.Real("StartAngle", StartAngle, 3);
    fx.Raw(kFieldGap);
    fx.Real("EndAngle", EndAngle, 3);
    fx.Raw(kFieldGap);
    fx.Real("Radius", Radius, 3);
    // FALSE leaves TextAngle out of the stored fields, as the text box here is level.
    ExchangeStyle(fx, FALSE);
    fx.Raw(kFieldGap);
    fx.Text("strLayout", m_strLayout);
    fx.Raw("</KVMDRadius>");
}
