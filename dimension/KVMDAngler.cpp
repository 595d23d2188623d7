#include "dimension/KVMDAngler.h"

#include <algorithm>
#include <cmath>

#include "framework/DC.h"
#include "markup/KVFieldExchange.h"

IMPLEMENT_DYNCREATE(CKVMDAngler, CKVMDimension)

namespace {

// Whether p lies in the box spanned by a and b, grown by the tolerance on every side.
BOOL IsInBox(const CKVGePoint& a, const CKVGePoint& b, const CKVGePoint& p, double dTolerance)
{
    return p.m_dPtx >= std::min(a.m_dPtx, b.m_dPtx) - dTolerance &&
           p.m_dPtx <= std::max(a.m_dPtx, b.m_dPtx) + dTolerance &&
           p.m_dPty >= std::min(a.m_dPty, b.m_dPty) - dTolerance &&
           p.m_dPty <= std::max(a.m_dPty, b.m_dPty) + dTolerance;
}

} // namespace

CKVMDAngler::CKVMDAngler()
{
    InitFont();
}

int CKVMDAngler::GetGripPoints(CKVGePoint* pPoints) const
{
    pPoints[0] = FirstPos;
    pPoints[1] = SectPos;
    pPoints[2] = TextPos;
    return 3;
}

BOOL CKVMDAngler::IsVectorBetween(const CKVVector& a, const CKVVector& b, const CKVVector& c)
{
    return std::fabs(a.AngleTo(b) - (a.AngleTo(c) + c.AngleTo(b))) < 0.01;
}

void CKVMDAngler::PlaceText()
{
    const CKVVector a = FirstPos.VectorFrom(InterPt), b = SectPos.VectorFrom(InterPt);
    TextPos = InterPt;
    TextPos += Scaled(BisectVectors(a, b), a.Length() + TextHeight);
    CKVVector v = VectorBetweenDevicePoints(Pixel(InterPt), Pixel(TextPos));
    v.y = -v.y;
    // Along the arc's tangent, reading from left to right.
    v.RotateBy(v.y < 0 ? kDimQuarterTurn : kDimThreeQuarterTurn);
    TextAngle = RadToDeg(v.Angle());
}

CKVMDAngler::Arrows CKVMDAngler::ComputeArrows() const
{
    const int a = WorldLengthToDevice(ArrowLen);
    const POINT f = Pixel(FirstPos), v = Pixel(InterPt), s = Pixel(SectPos);
    Arrows arrows;
    arrows.tip1 = f;
    arrows.tip2 = s;
    const CKVVector t1 = UnitVector(VectorBetweenDevicePoints(f, v)).RotateBy(kDimQuarterTurn);
    arrows.base1 = AddVectorToCPoint(f, Scaled(t1, a));
    arrows.half1 = Scaled(UnitVector(t1).RotateBy(kDimQuarterTurn), a / 4.0);
    const CKVVector t2 = UnitVector(VectorBetweenDevicePoints(v, s)).RotateBy(kDimQuarterTurn);
    arrows.base2 = AddVectorToCPoint(s, Scaled(t2, a));
    arrows.half2 = Scaled(UnitVector(t2).RotateBy(kDimQuarterTurn), a / 4);
    return arrows;
}

BOOL CKVMDAngler::ExtensionOrigin(const CKVGePoint& edgeStart, const CKVGePoint& edgeEnd, const CKVGePoint& arcEnd,
                                  CKVGePoint& origin)
{
    const CKVVector r = edgeEnd.VectorFrom(edgeStart), s = arcEnd.VectorFrom(edgeStart);
    if (AngleBetween(r, s) < 0.001)
    {
        // On the ray through the segment: beyond its far end the line starts there, else no line is needed.
        if (s.Length() > r.Length())
        {
            origin = edgeEnd;
            return TRUE;
        }
        origin = arcEnd;
        return FALSE;
    }
    origin = edgeStart;
    return TRUE;
}

void CKVMDAngler::UpdateGeometry()
{
    if (!m_pView)
        return;
    ExtensionOrigin(FirEdgeStart, FirEdgeEnd, FirstPos, FirExtOrigin);
    ExtensionOrigin(SecEdgeStart, SecEdgeEnd, SectPos, SecExtOrigin);
    CKVGePoint w1, w2;
    ArcRadius = ArcThroughBases(ComputeArrows(), w1, w2);
}

double CKVMDAngler::ArcThroughBases(const Arrows& arrows, CKVGePoint& w1, CKVGePoint& w2) const
{
    DeviceToWorld(arrows.base1.x, arrows.base1.y, w1);
    DeviceToWorld(arrows.base2.x, arrows.base2.y, w2);
    return InterPt.DistanceTo(w2);
}

CKVGePoint CKVMDAngler::GetExtLineEnd(const CKVGePoint& origin, const CKVGePoint& arcEnd) const
{
    // Past the arc end, away from where the line starts: outwards for a line from beyond the arc, inwards for one
    // from a segment that begins farther out.
    const POINT p = Pixel(arcEnd);
    CKVVector d = VectorBetweenDevicePoints(Pixel(origin), p);
    if (d.Length() == 0.0)
        d = VectorBetweenDevicePoints(Pixel(InterPt), p);
    const CKVVector u = UnitVector(d);
    const int e = WorldLengthToDevice(ExtendLen);
    CKVGePoint end;
    DeviceToWorld(static_cast<int>(p.x + u.x * e), static_cast<int>(p.y + u.y * e), end);
    return end;
}

void CKVMDAngler::DrawExtLines(CDC* pDC)
{
    if (ExtensionOrigin(FirEdgeStart, FirEdgeEnd, FirstPos, FirExtOrigin))
        DrawLine(pDC, Pixel(FirExtOrigin), Pixel(GetExtLineEnd(FirExtOrigin, FirstPos)));
    if (ExtensionOrigin(SecEdgeStart, SecEdgeEnd, SectPos, SecExtOrigin))
        DrawLine(pDC, Pixel(SecExtOrigin), Pixel(GetExtLineEnd(SecExtOrigin, SectPos)));
}

void CKVMDAngler::DrawArc(CDC* pDC)
{
    const Arrows arrows = ComputeArrows();
    FillTriangle(pDC, arrows.tip1, AddVectorToCPoint(arrows.base1, arrows.half1),
                 SubVectorFromCPoint(arrows.base1, arrows.half1));
    FillTriangle(pDC, arrows.tip2, AddVectorToCPoint(arrows.base2, arrows.half2),
                 SubVectorFromCPoint(arrows.base2, arrows.half2));
    CKVGePoint w1, w2;
    ArcRadius = ArcThroughBases(arrows, w1, w2);
    const int r = WorldLengthToDevice(ArcRadius);
    const POINT v = Pixel(InterPt), p1 = Pixel(w1), p2 = Pixel(w2);
    const CKVVector u1 = VectorBetweenDevicePoints(v, p1), u2 = VectorBetweenDevicePoints(v, p2);
    const double theta = u1.AngleTo(u2);
    // The arc runs between the arrow bases when their chord holds two arrow lengths (compared without dividing,
    // so that no sweep gives no arc rather than an infinite ratio), and only when the bases have not crossed each
    // other: then the arc from the first base to the second, counter-clockwise on the screen, would run the long
    // way round, beyond the measured sweep. (Pixel arithmetic turns the other way round from the screen.)
    const double dHalfSine = std::sin(theta / 2.0);
    const double dSweep =
        VectorBetweenDevicePoints(v, Pixel(SectPos)).AngleTo(VectorBetweenDevicePoints(v, Pixel(FirstPos)));
    if (dHalfSine <= 0.0 || ArrowLen > ArcRadius * dHalfSine || u2.AngleTo(u1) > dSweep)
        return;
    HDC hdc = pDC->GetSafeHdc();
    const int nOldDir = ::SetArcDirection(hdc, AD_COUNTERCLOCKWISE);
    ::Arc(hdc, v.x - r, v.y - r, v.x + r, v.y + r, p1.x, p1.y, p2.x, p2.y);
    ::SetArcDirection(hdc, nOldDir);
}

void CKVMDAngler::DrawFigure(CDC* pDC, BOOL bRubberBand)
{
    DrawExtLines(pDC);
    DrawArc(pDC);
    if (bRubberBand)
        DrawTextFrame(pDC);
    else
        DrawText(pDC);
}

void CKVMDAngler::MoveArcEnd(const CKVGePoint& pt, CKVGePoint& moved, const CKVGePoint& movedEdgeStart,
                             const CKVGePoint& movedEdgeEnd, CKVGePoint& other, const CKVGePoint& otherEdgeStart,
                             const CKVGePoint& otherEdgeEnd)
{
    CKVVector ray = moved.VectorFrom(InterPt);
    // An end on the vertex (or within a pixel of it) has no ray of its own worth the name: it slides along its line.
    if (ray.Length() == 0.0 || ray.Length() < DeviceLengthToWorld(1))
        ray = movedEdgeEnd.VectorFrom(movedEdgeStart);
    moved += Scaled(UnitVector(ray), ProjectVector(pt.VectorFrom(moved), ray));
    const CKVVector r2 = moved.VectorFrom(InterPt);
    const CKVVector u = AngleBetween(r2, movedEdgeEnd.VectorFrom(movedEdgeStart)) <= 0.001
                            ? otherEdgeEnd.VectorFrom(otherEdgeStart)
                            : otherEdgeStart.VectorFrom(otherEdgeEnd);
    const double z = other.m_dPtz;
    other = InterPt;
    other.m_dPtz = z;
    other += Scaled(UnitVector(u), r2.Length());
    PlaceText();
}

void CKVMDAngler::MoveGrip(const CKVGePoint& pt, int nGrip)
{
    switch (nGrip)
    {
    case 1:
        MoveArcEnd(pt, FirstPos, FirEdgeStart, FirEdgeEnd, SectPos, SecEdgeStart, SecEdgeEnd);
        break;
    case 2:
        MoveArcEnd(pt, SectPos, SecEdgeStart, SecEdgeEnd, FirstPos, FirEdgeStart, FirEdgeEnd);
        break;
    case 3:
        TextPos = pt;
        break;
    default:
        break;
    }
}

BOOL CKVMDAngler::HitTestPoint(const CKVGePoint& pt, double dTolerance)
{
    if (!m_pView)
        return FALSE;
    const CKVVector va = FirstPos.VectorFrom(InterPt), vb = SectPos.VectorFrom(InterPt), vp = pt.VectorFrom(InterPt);
    if (HitText(pt))
        return TRUE;
    UpdateGeometry();
    if (IsVectorBetween(va, vb, vp) && std::fabs(vp.Length() - ArcRadius) <= dTolerance)
        return TRUE;
    // An extension line is hit within the tolerance along its length; an upright or level line has a box of no
    // width, which the tolerance opens.
    return (IsInBox(FirExtOrigin, FirstPos, pt, dTolerance) &&
            DistanceToLine(pt, FirExtOrigin, FirstPos) <= dTolerance) ||
           (IsInBox(SecExtOrigin, SectPos, pt, dTolerance) && DistanceToLine(pt, SecExtOrigin, SectPos) <= dTolerance);
}

void CKVMDAngler::Exchange(CKVFieldExchange& fx)
{
    fx.Raw("<KVMDAnguar>");
    fx.Point("FirEdgeStart", FirEdgeStart);
    fx.Raw(kFieldGap);
    fx.Point("FirEdgeEnd", FirEdgeEnd);
    fx.Raw(kFieldGap);
    fx.Point("SecEdgeStart", SecEdgeStart);
    fx.Raw(kFieldGap);
    fx.Point("SecEdgeEnd", SecEdgeEnd);
    fx.Raw(kFieldGap);
    fx.Point("InterPt", InterPt);
    fx.Raw(kFieldGap);
    fx.Point("FirstPos", FirstPos);
    fx.Raw(kFieldGap);
    fx.Point("SectPos", SectPos);
    fx.Raw(kFieldGap);
    fx.Point("TextPos", TextPos);
    ExchangeStyle(fx, TRUE);
    fx.Raw(kFieldGap);
    fx.Text("strLayout", m_strLayout);
    fx.Raw("</KVMDAnguar>");
}
