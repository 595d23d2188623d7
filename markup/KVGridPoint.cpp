/*
 * Draws a square of fixed pixel size around a world point and tests pixels against it. Drawing and
 * testing both convert the point anew, so the grip follows the view. The result of a hit test is
 * kept and picks the colour of the next drawing.
 */
#include "markup/KVGridPoint.h"

#include <cstdlib>

#include "framework/DC.h"
#include "markup/KVCanvas.h"

IMPLEMENT_DYNCREATE(CKVGridPoint, CKVEntity)

CKVGridPoint::CKVGridPoint(const CKVGePoint& pt, CDwgCtrl* pView) : m_nHalfSize(5), m_ptGrip(pt)
{
    m_pView = pView;
}

CKVGridPoint::CKVGridPoint(const CKVGridPoint& other)
{
    *this = other;
}

CKVGridPoint& CKVGridPoint::operator=(const CKVGridPoint& other)
{
    if (this == &other)
        return *this;
    m_bSelected = other.m_bSelected;
    m_bDeleted = other.m_bDeleted;
    m_ptMin = other.m_ptMin;
    m_ptMax = other.m_ptMax;
    m_strLayout = other.m_strLayout;
    m_bMonochrome = other.m_bMonochrome;
    m_pView = other.m_pView;
    m_nEntityID = other.m_nEntityID;
    m_nShowStyle = other.m_nShowStyle;
    m_nVersion = other.m_nVersion;
    m_nHalfSize = other.m_nHalfSize;
    m_ptGrip = other.m_ptGrip;
    m_crGrip = other.m_crGrip;
    // Only the pointer is copied: the new grip refers to the same marker as the old one until
    // SetMarker changes it.
    m_pMarker = other.m_pMarker;
    m_bHit = other.m_bHit;
    return *this;
}

void CKVGridPoint::SetPoint(const CKVGePoint& pt, CDwgCtrl* pView)
{
    m_ptGrip = pt;
    m_pView = pView;
}

POINT CKVGridPoint::GetDevicePoint() const
{
    POINT pix = {0, 0};
    WorldToDevice(m_ptGrip, pix);
    return pix;
}

int CKVGridPoint::Draw(CDC* pDC, BOOL bActive)
{
    return DrawThroughCanvas(pDC, bActive);
}

int CKVGridPoint::DrawOn(CKVCanvas& canvas, BOOL bActive)
{
    if (!canvas.IsDrawable())
        return 0;
    KVPen pen{m_crGrip, false};
    // A hit outranks the inactive look, so a hit grip is solid red even when bActive is FALSE.
    if (m_bHit)
        pen.cr = RGB(0xFF, 0, 0);
    else if (!bActive)
        pen = KVPen{RGB(0, 0, 0), true};
    const POINT p = GetDevicePoint();
    canvas.Rectangle(RECT{p.x - m_nHalfSize, p.y - m_nHalfSize, p.x + m_nHalfSize, p.y + m_nHalfSize}, pen);
    return 1;
}

BOOL CKVGridPoint::HitTest(int x, int y)
{
    const POINT p = GetDevicePoint();
    // With a half size of 5, offsets from -4 to 4 hit and 5 already misses.
    m_bHit = (std::abs(x - p.x) < m_nHalfSize && std::abs(y - p.y) < m_nHalfSize) ? TRUE : FALSE;
    return m_bHit;
}
