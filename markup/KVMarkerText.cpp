/*
 * Draws a leaderless text box by plugging its own fill, outline and margin into the base class's
 * layout and paint order. DrawOn hands over to DrawBoxed, which calls back FillShape and
 * DrawShape. Every layout puts the mark point at the centre, so there is no tip to draw or drag.
 */
#include "markup/KVMarkerText.h"

#include "markup/KVCanvas.h"

IMPLEMENT_DYNCREATE(CKVMarkerText, CKVMarker)

namespace {

// The closed outline through the four corners of the pixel box a-b.
void BoxOutline(CKVCanvas& canvas, POINT a, POINT b, COLORREF cr)
{
    const POINT pts[5] = {a, {a.x, b.y}, b, {b.x, a.y}, a};
    canvas.Polyline(pts, 5, KVPen{cr});
}

} // namespace

CKVMarkerText::CKVMarkerText()
{
    m_crLine = RGB(0xFF, 0, 0);
    m_dLineWidth = 0.0;
    // Four pixels at the scale of construction, stored as a world length; LayoutTextBox converts
    // it back, so the margin follows the zoom.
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
    // Emptying the list first forces RebuildBoxGrips to make new grips instead of moving the old
    // ones.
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

void CKVMarkerText::FillShape(CKVCanvas& canvas)
{
    POINT a, b, t;
    GetDeviceBox(a, b, t);
    const POINT corners[4] = {a, {a.x, b.y}, b, {b.x, a.y}};
    KVRegion box;
    box.AddPolygon(corners, 4);
    canvas.FillRegion(box, FillColour());
}

BOOL CKVMarkerText::GetFilledRect(RECT& rc) const
{
    const RECT box = GetDeviceBoxRect();
    // One pixel in on each side, clear of the outline.
    rc = RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    return TRUE;
}

void CKVMarkerText::DrawShape(CKVCanvas& canvas, BOOL)
{
    POINT a, b, t;
    GetDeviceBox(a, b, t);
    BoxOutline(canvas, a, b, m_crLine);
}

void CKVMarkerText::DrawOutlineAt(CKVCanvas& canvas, POINT tl, POINT, POINT br, POINT, POINT)
{
    BoxOutline(canvas, tl, br, m_crLine);
}

int CKVMarkerText::DrawOn(CKVCanvas& canvas, BOOL)
{
    return DrawBoxed(canvas);
}
