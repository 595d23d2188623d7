#include "dimension/KVMDLinear.h"

#include <cmath>

#include "markup/MarkupNumbers.h"
#include "markup/XmlNode.h"

IMPLEMENT_DYNCREATE(CKVMDLinear, CKVMDimension)

CKVMDLinear::CKVMDLinear()
{
    InitFont();
}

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
    return bYAxis ? CKVVector(-wy.x, wx.x) : CKVVector(wy.y, -wx.y);
}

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
    if (nGrip < 1 || nGrip > GetGripPoints(pts))
        return;
    CKVVector v = VectorBetweenDevicePoints(Pixel(pts[nGrip - 1]), Pixel(pt));
    switch (nGrip)
    {
    case 1:
    case 2:
        if (LinerType != 0)
        {
            // A horizontal or vertical dimension stays one: the origin moves along the drawing axis of its
            // dimension line, however the view is turned.
            v.ProjectOnto(ScreenAxis(std::fabs(PosFirPoint.m_dPtx - PosSecPoint.m_dPtx) < 0.001));
        }
        else
            v.ProjectOnto(VectorBetweenDevicePoints(Pixel(LeadSecPoint), Pixel(LeadFirPoint)));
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
    if (pt.m_dPtx < m_ptMin.m_dPtx || pt.m_dPtx > m_ptMax.m_dPtx || pt.m_dPty < m_ptMin.m_dPty ||
        pt.m_dPty > m_ptMax.m_dPty)
        return FALSE;
    return DistanceToLine(pt, LeadFirPoint, PosFirPoint) <= dTolerance ||
           DistanceToLine(pt, LeadSecPoint, PosSecPoint) <= dTolerance ||
           DistanceToLine(pt, PosFirPoint, PosSecPoint) <= dTolerance;
}

void CKVMDLinear::ReadXml(const CXmlNode& node)
{
    const PointField points[] = {
        {"LeadFirPoint", &LeadFirPoint}, {"LeadSecPoint", &LeadSecPoint}, {"PosFirPoint", &PosFirPoint},
        {"PosSecPoint", &PosSecPoint},   {"TextPoint", &TextPoint},
    };
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        const CXmlNode& child = *node.GetChildAt(i);
        const CString& name = child.GetName();
        if (ReadStyleField(child) || ReadPointField(child, points))
            continue;
        if (name.CompareNoCase("TextAngle") == 0)
            TextAngle = KVReadDouble(child.GetValue());
        else if (name.CompareNoCase("LinerType") == 0)
            LinerType = KVReadInt(child.GetValue());
    }
    InitFont();
    UpdateBounds();
}

void CKVMDLinear::WriteXml(CString& strText) const
{
    strText += "<KVMDLinear>";
    AppendPoint(strText, "LeadFirPoint", LeadFirPoint, TRUE);
    AppendPoint(strText, "LeadSecPoint", LeadSecPoint);
    AppendPoint(strText, "PosFirPoint", PosFirPoint);
    AppendPoint(strText, "PosSecPoint", PosSecPoint);
    AppendPoint(strText, "TextPoint", TextPoint);
    AppendText(strText, "TextContent", TextContent);
    AppendReal(strText, "ArrowLen", ArrowLen);
    AppendReal(strText, "ExtendLen", ExtendLen);
    AppendReal(strText, "TextAngle", TextAngle);
    AppendReal(strText, "TextHeight", TextHeight);
    AppendText(strText, "strFontName", strFontName);
    CString strType;
    strType.Format("%d", LinerType);
    AppendField(strText, "LinerType", strType);
    AppendText(strText, "strLayout", m_strLayout);
    strText += "</KVMDLinear>";
}
