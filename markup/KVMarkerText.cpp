#include "markup/KVMarkerText.h"

#include "markup/GdiScope.h"

IMPLEMENT_DYNCREATE(CKVMarkerText, CKVMarker)

namespace {

// The closed outline through the four corners of the pixel box a-b.
void BoxOutline(HDC hdc, POINT a, POINT b, COLORREF cr)
{
    const POINT pts[5] = {a, {a.x, b.y}, b, {b.x, a.y}, a};
    ScopedPen pen(hdc, cr);
    ::Polyline(hdc, pts, 5);
}

} // namespace

CKVMarkerText::CKVMarkerText()
{
    m_crLine = RGB(0xFF, 0, 0);
    m_dLineWidth = 0.0;
    m_dBordSpace = DeviceLengthToWorld(4);
}

void CKVMarkerText::LayoutTextBox(POINT lo, POINT hi)
{
    SetTextBoxInset(lo, hi, WorldLengthToDevice(m_dBordSpace));
}

void CKVMarkerText::LayoutFromDevice(POINT a, POINT b, POINT)
{
    CKVMarker::LayoutFromDevice(a, b, CentreOf(a, b));
}

void CKVMarkerText::RebuildGrips()
{
    m_grips.clear();
    RebuildBoxGrips(kGripTip);
}

void CKVMarkerText::ReadXml(const CXmlNode& node)
{
    ReadShapeXml(node, m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerText::WriteXml(CString& strText) const
{
    WriteShapeXml(strText, "CKVMarkerText", m_dLineWidth, &m_dBordSpace);
}

void CKVMarkerText::FillShape(CDC* pDC)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    POINT a, b, t;
    GetDeviceBox(a, b, t);
    const POINT corners[4] = {a, {a.x, b.y}, b, {b.x, a.y}};
    ScopedRegion box(::CreatePolygonRgn(corners, 4, ALTERNATE));
    HBRUSH hBrush = ::CreateSolidBrush(FillColour());
    if (box.Get())
        ::FillRgn(hdc, box.Get(), hBrush);
    ::DeleteObject(hBrush);
}

void CKVMarkerText::DrawShape(CDC* pDC, BOOL)
{
    HDC hdc = HdcOf(pDC);
    if (!hdc)
        return;
    POINT a, b, t;
    GetDeviceBox(a, b, t);
    BoxOutline(hdc, a, b, m_crLine);
}

void CKVMarkerText::DrawOutlineAt(CDC* pDC, POINT tl, POINT, POINT br, POINT, POINT)
{
    if (HDC hdc = HdcOf(pDC))
        BoxOutline(hdc, tl, br, m_crLine);
}

int CKVMarkerText::Draw(CDC* pDC, BOOL)
{
    return DrawBoxed(pDC);
}

