/*
 * Works out a linear dimension from five stored drawing points: two measured origins, the two ends
 * of the dimension line, and the text anchor. Directions, arrowheads and drags are computed in
 * pixels and converted back, so they follow the view as it is shown. The base class drives
 * drawing, dragging and storage and calls the overrides here. The extent is derived state: it is
 * rebuilt after a read, after a finished drag and before the hit test relies on it, while MoveGrip
 * alone leaves it out of date.
 */
#include "dimension/KVMDLinear.h"

#include <cmath>

#include "markup/KVFieldExchange.h"

IMPLEMENT_DYNCREATE(CKVMDLinear, CKVMDimension)

CKVMDLinear::CKVMDLinear()
{
    InitFont();
}

// The order here defines the grip numbers: index 0 is grip 1, and MoveGrip and PickGrip count the
// same way. The caller's array must have room for all five.
int CKVMDLinear::GetGripPoints(CKVGePoint* pPoints) const
{
    pPoints[0] = LeadFirPoint;
    pPoints[1] = LeadSecPoint;
    pPoints[2] = PosFirPoint;
    pPoints[3] = PosSecPoint;
    pPoints[4] = TextPoint;
    return 5;
}

void CKVMDLinear::UpdateBounds()
{
    m_ptMin.m_dPtx = m_ptMax.m_dPtx = LeadFirPoint.m_dPtx;
    m_ptMin.m_dPty = m_ptMax.m_dPty = LeadFirPoint.m_dPty;
    ExtendBounds(m_ptMin, m_ptMax, LeadSecPoint);
    ExtendBounds(m_ptMin, m_ptMax, PosFirPoint);
    ExtendBounds(m_ptMin, m_ptMax, PosSecPoint);
    ExtendBounds(m_ptMin, m_ptMax, TextPoint);
}

// Not a unit vector: callers normalise it or project onto it. The fallback lets a dimension line
// lying on its origins still be drawn with extension lines and be pulled away from them.
CKVVector CKVMDLinear::ExtensionDirection(POINT ptDimEnd, POINT ptOrigin) const
{
    CKVVector v = VectorBetweenDevicePoints(ptOrigin, ptDimEnd);
    if (v.Length() != 0.0)
        return v;
    // A quarter turn counter-clockwise on the drawing is a quarter turn the other way in pixels, whose y grows
    // downwards.
    return VectorBetweenDevicePoints(Pixel(LeadFirPoint), Pixel(LeadSecPoint)).RotateBy(-kDimQuarterTurn);
}

CKVVector CKVMDLinear::ScreenAxis(BOOL bYAxis) const
{
    // The columns of the pixel-to-drawing map give the pixel images of the drawing's axes through its inverse;
    // the determinant only scales them.
    CKVGePoint o, px, py;
    DeviceToWorld(0, 0, o);
    DeviceToWorld(100, 0, px);
    DeviceToWorld(0, 100, py);
    const CKVVector wx = px.VectorFrom(o), wy = py.VectorFrom(o);
    // For an unturned view at one unit per pixel, wx is (100, 0) and wy is (0, -100), giving
    // (-100, 0) for x and (0, 100) for y. Both point backwards because the dropped determinant is
    // negative, which does not matter to a projection.
    return bYAxis ? CKVVector(-wy.x, wx.x) : CKVVector(wy.y, -wx.y);
}

// The length is counted from the origin, so a line of no length still gets its ExtendLen. With the
// origin at pixel (100, 200), the line's end at (100, 150) and e = 5, the result is pixel (100,
// 145).
CKVGePoint CKVMDLinear::GetExtLineEnd(const CKVGePoint& ptDimEnd, const CKVGePoint& ptOrigin) const
{
    const int e = WorldLengthToDevice(ExtendLen);
    const POINT d = Pixel(ptDimEnd), o = Pixel(ptOrigin);
    const double len = VectorBetweenDevicePoints(o, d).Length();
    const CKVVector u = UnitVector(ExtensionDirection(d, o));
    return WorldD(o.x + u.x * (len + e), o.y + u.y * (len + e));
}

void CKVMDLinear::DrawDimLine(CDC* pDC)
{
    const POINT f = Pixel(PosFirPoint), s = Pixel(PosSecPoint);
    const int a = WorldLengthToDevice(ArrowLen);
    CKVVector v = UnitVector(VectorBetweenDevicePoints(f, s));
    // With f at x = 0, s at x = 100 and an arrow of 12 pixels, the line runs from 12 to 88 and
    // each arrowhead is 3.5 pixels wide on either side of it.
    v.Scale(a);
    const POINT ptA = AddVectorToCPoint(f, v), ptB = SubVectorFromCPoint(s, v);
    DrawLine(pDC, ptA, ptB);
    CKVVector w = UnitVector(v).RotateBy(kDimQuarterTurn);
    w.Scale(a / 4.0 + 0.5);
    FillTriangle(pDC, f, AddVectorToCPoint(ptA, w), SubVectorFromCPoint(ptA, w));
    FillTriangle(pDC, s, AddVectorToCPoint(ptB, w), SubVectorFromCPoint(ptB, w));
}

void CKVMDLinear::DrawFigure(CDC* pDC, BOOL bRubberBand)
{
    DrawLine(pDC, Pixel(LeadFirPoint), Pixel(GetExtLineEnd(PosFirPoint, LeadFirPoint)));
    DrawLine(pDC, Pixel(LeadSecPoint), Pixel(GetExtLineEnd(PosSecPoint, LeadSecPoint)));
    DrawDimLine(pDC);
    if (bRubberBand)
        DrawTextFrame(pDC);
    else
        DrawText(pDC);
}

void CKVMDLinear::MoveGrip(const CKVGePoint& pt, int nGrip)
{
    CKVGePoint pts[kMaxGrips];
    // Rejects the -1 that GripIndex holds when nothing is picked, so the array index below stays
    // in range and the default case means grip 5.
    if (nGrip < 1 || nGrip > GetGripPoints(pts))
        return;
    CKVVector v = VectorBetweenDevicePoints(Pixel(pts[nGrip - 1]), Pixel(pt));
    switch (nGrip)
    {
    case 1:
    case 2:
        // LinerType does not tell horizontal from vertical. Line ends with equal x, within 0.001,
        // mean vertical and select the y axis.
        if (LinerType != 0)
        {
            // A horizontal or vertical dimension stays one: the origin moves along the drawing axis of its
            // dimension line, however the view is turned.
            v.ProjectOnto(ScreenAxis(std::fabs(PosFirPoint.m_dPtx - PosSecPoint.m_dPtx) < 0.001));
        }
        else
            v.ProjectOnto(VectorBetweenDevicePoints(Pixel(LeadSecPoint), Pixel(LeadFirPoint)));
        // The origin and its end of the dimension line take the same vector, which keeps the
        // extension line's direction. The text stays where it is.
        if (nGrip == 1)
        {
            MovePointByDeviceVector(LeadFirPoint, v);
            MovePointByDeviceVector(PosFirPoint, v);
        }
        else
        {
            MovePointByDeviceVector(LeadSecPoint, v);
            MovePointByDeviceVector(PosSecPoint, v);
        }
        break;
    case 3:
    case 4:
        if (nGrip == 3)
            v.ProjectOnto(ExtensionDirection(Pixel(PosFirPoint), Pixel(LeadFirPoint)));
        else
            v.ProjectOnto(ExtensionDirection(Pixel(PosSecPoint), Pixel(LeadSecPoint)));
        // One vector for both ends and the text keeps the dimension line's length and direction
        // while the origins stay fixed.
        MovePointByDeviceVector(PosFirPoint, v);
        MovePointByDeviceVector(PosSecPoint, v);
        MovePointByDeviceVector(TextPoint, v);
        break;
    default:
        MovePointByDeviceVector(TextPoint, v);
        break;
    }
}

void CKVMDLinear::EndGripDrag(const CKVGePoint& pt)
{
    CKVMDimension::EndGripDrag(pt);
    UpdateBounds();
}

BOOL CKVMDLinear::HitTestPoint(const CKVGePoint& pt, double dTolerance)
{
    if (HitText(pt))
        return TRUE;
    UpdateBounds();
    // DistanceToLine measures to lines without ends, so this test keeps points far along them from
    // counting as hits. The text is tested first because its box can reach outside the extent.
    if (!IsInExtent(pt))
        return FALSE;
    return DistanceToLine(pt, LeadFirPoint, PosFirPoint) <= dTolerance ||
           DistanceToLine(pt, LeadSecPoint, PosSecPoint) <= dTolerance ||
           DistanceToLine(pt, PosFirPoint, PosSecPoint) <= dTolerance;
}

// Serves both reading and writing, so the order of calls is also the order of the fields in the
// written text.
void CKVMDLinear::Exchange(CKVFieldExchange& fx)
{
    fx.Raw("<KVMDLinear>");
    fx.Point("LeadFirPoint", LeadFirPoint);
    fx.Raw(kFieldGap);
    fx.Point("LeadSecPoint", LeadSecPoint);
    fx.Raw(kFieldGap);
    fx.Point("PosFirPoint", PosFirPoint);
    fx.Raw(kFieldGap);
    fx.Point("PosSecPoint", PosSecPoint);
    fx.Raw(kFieldGap);
    fx.Point("TextPoint", TextPoint);
    ExchangeStyle(fx, TRUE);
    fx.Raw(kFieldGap);
    fx.Int("LinerType", LinerType);
    fx.Raw(kFieldGap);
    fx.Text("strLayout", m_strLayout);
    fx.Raw("</KVMDLinear>");
}

void CKVMDLinear::ReadXml(const CXmlNode& node)
{
    CKVMDimension::ReadXml(node);
    UpdateBounds();
}
