#include "markup/KVEntity.h"

#include <algorithm>
#include <cmath>

#include "framework/DC.h"
#include "markup/KVGdiCanvas.h"
#include "view/DwgCtrl.h"

IMPLEMENT_DYNCREATE(CKVEntity, CObject)

BOOL CKVEntity::HitTestPoint(const CKVGePoint&, double)
{
    return FALSE;
}

void CKVEntity::Redraw(CDC*)
{
}

int CKVEntity::Draw(CDC*, BOOL)
{
    return 0;
}

int CKVEntity::DrawOn(CKVCanvas& canvas, BOOL bDraw)
{
    CDC* pDC = canvas.GetDC();
    return pDC ? Draw(pDC, bDraw) : 0;
}

int CKVEntity::DrawThroughCanvas(CDC* pDC, BOOL bDraw)
{
    CKVGdiCanvas canvas(pDC, GdiCache());
    return DrawOn(canvas, bDraw);
}

void CKVEntity::GetDeviceBounds(POINT& first, POINT& second)
{
    DeviceBoundsOf(m_ptMin, m_ptMax, first, second);
}

void CKVEntity::DeviceBoundsOf(const CKVGePoint& ptA, const CKVGePoint& ptB, POINT& first, POINT& second) const
{
    POINT a = first, b = second;
    WorldToDevice(ptA, a);
    WorldToDevice(ptB, b);
    first = {std::min(a.x, b.x), std::max(a.y, b.y)};
    second = {std::max(a.x, b.x), std::min(a.y, b.y)};
}

void CKVEntity::ReadXml(const CXmlNode&)
{
}

void CKVEntity::WriteXml(CString&) const
{
}

CKVGdiCache* CKVEntity::GdiCache() const
{
    return m_pView ? &m_pView->m_gdiCache : nullptr;
}

void CKVEntity::WorldToDevice(const CKVGePoint& pt, POINT& pix) const
{
    if (m_pView)
        m_pView->TransPtPaperToPix(pt, pix);
}

void CKVEntity::DeviceToWorld(int x, int y, CKVGePoint& pt) const
{
    if (m_pView)
        m_pView->TransPtPixToPaper(x, y, pt);
}

void CKVEntity::DeviceToWorldD(double x, double y, CKVGePoint& pt) const
{
    if (m_pView)
        m_pView->TransXyPixToPaper(x, y, pt);
}

double CKVEntity::DeviceLengthToWorld(int nPixels) const
{
    return m_pView ? m_pView->DeviceLengthToWorld(nPixels) : 0.0;
}

int CKVEntity::WorldLengthToDevice(double dLength) const
{
    if (!m_pView)
        return 0;
    // Two pixels 100 apart give the world direction of the client x axis, even in a turned view.
    // If they lie 50 units apart, a length of 10 comes out as 20 pixels.
    CKVGePoint origin, along;
    DeviceToWorld(0, 0, origin);
    DeviceToWorld(100, 0, along);
    CKVVector dir = along.VectorFrom(origin);
    dir.Normalize();
    dir.Scale(dLength);
    CKVGePoint end = origin;
    end += dir;
    POINT p0 = {0, 0}, p1 = {0, 0};
    WorldToDevice(origin, p0);
    WorldToDevice(end, p1);
    const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

void CKVEntity::ExtendBounds(CKVGePoint& ptMin, CKVGePoint& ptMax, const CKVGePoint& pt) noexcept
{
    // The pair must already hold a real point, because its old corners stay inside the result.
    ptMin.m_dPtx = std::min(ptMin.m_dPtx, pt.m_dPtx);
    ptMin.m_dPty = std::min(ptMin.m_dPty, pt.m_dPty);
    ptMax.m_dPtx = std::max(ptMax.m_dPtx, pt.m_dPtx);
    ptMax.m_dPty = std::max(ptMax.m_dPty, pt.m_dPty);
}

OdGePoint2d CKVEntity::AddVectorToPoint2d(const OdGePoint2d& pt, const CKVVector& v) noexcept
{
    return OdGePoint2d(pt.x + v.x, pt.y + v.y);
}

POINT CKVEntity::AddVectorToCPoint(POINT pt, const CKVVector& v) noexcept
{
    return {static_cast<LONG>(pt.x + v.x), static_cast<LONG>(pt.y + v.y)};
}

POINT CKVEntity::SubVectorFromCPoint(POINT pt, const CKVVector& v) noexcept
{
    return {static_cast<LONG>(pt.x - v.x), static_cast<LONG>(pt.y - v.y)};
}

CKVVector CKVEntity::VectorBetweenDevicePoints(POINT from, POINT to) noexcept
{
    return CKVVector(double(to.x) - from.x, double(to.y) - from.y);
}

double CKVEntity::ProjectVector(const CKVVector& v, const CKVVector& dir) noexcept
{
    // Guards the division below. For v (3,4) and dir (10,0) the result is 30 / 10 = 3.
    const double len = dir.Length();
    if (len == 0.0)
        return 0.0;
    return (v.x * dir.x + v.y * dir.y) / len;
}

void CKVEntity::MovePointByDeviceVector(CKVGePoint& pt, const CKVVector& v) const
{
    if (!m_pView)
        return;
    // The point moves by the world image of the vector, not through its own whole pixel: a point off the pixel
    // grid would otherwise jump to it, so a point moved along with a dragged grip drifts, and a vertical
    // dimension line ends up with ends that no longer share their x.
    CKVGePoint origin, moved;
    DeviceToWorldD(0.0, 0.0, origin);
    DeviceToWorldD(v.x, v.y, moved);
    pt.m_dPtx += moved.m_dPtx - origin.m_dPtx;
    pt.m_dPty += moved.m_dPty - origin.m_dPty;
    pt.m_dPtz += moved.m_dPtz - origin.m_dPtz;
}

OdGeVector3d CKVEntity::GetViewDirection() const
{
    OdGsView* pView = m_pView ? m_pView->GetActiveView() : nullptr;
    if (!pView)
        return OdGeVector3d::kZAxis;
    const OdGeVector3d dir = pView->position() - pView->target();
    return dir.isZeroLength() ? OdGeVector3d::kZAxis : dir.normal();
}

CKVVector CKVEntity::BisectVectors(const CKVVector& a, const CKVVector& b) const
{
    double dHalf = a.AngleTo(b) / 2.0;
    if (GetViewDirection().z < 0.0)
        dHalf = -dHalf;
    CKVVector bis = a;
    bis.RotateBy(dHalf);
    return bis.Normalize();
}
